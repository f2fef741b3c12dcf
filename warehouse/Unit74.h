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

    // The journal rows in time order.
    Dataset *stock;
    // Every warehouse (type 0, 1 or 2) for the filter look-up.
    Dataset *stocks;

    // The main menu's opening: everything shown, "Все" ticked, no warehouse chosen.
    void showFromMenu();

    void CheckBox1Click();
    void cb_stockCloseUp();

    Ui::TForm74 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm74> m_ui;
};

extern TForm74 *Form74;
