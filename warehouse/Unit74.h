#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm74;
}

// "Движение МТР (74)": the stock movement journal, every warehouse or one.
class TForm74 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm74(QWidget *parent = nullptr);
    ~TForm74() override;

    // The journal rows of the period and filters, newest first.
    Dataset *stock;
    // Every warehouse (type 0, 1 or 2) for the filter look-up.
    Dataset *stocks;

    // The main menu's opening: the last three months of every warehouse, "Все" ticked, no warehouse
    // chosen, no search.
    void showFromMenu();

    void CheckBox1Click();
    void cb_stockCloseUp();
    // Reads the journal again by the period, warehouse and searches the window shows.
    void refresh();

    Ui::TForm74 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm74> m_ui;
};

extern TForm74 *Form74;
