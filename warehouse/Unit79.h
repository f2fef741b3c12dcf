#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm79;
}

// "Списание (79)": takes free quantity of one stock row out of the warehouse as rejected, spoilt
// or short, with the reason and a comment, as a write-off act (stk_stocks.write_off). Tag 36 from
// the raw-material warehouse, 50 from the finished-goods warehouse.
class TForm79 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm79(QWidget *parent = nullptr);
    ~TForm79() override;

    // The reasons a write-off may give, as the server accepts them.
    static QStringList Reasons();

    // What an opener does: shows the window for the current row of its stock dataset; the
    // dataset is reopened at the same record after a write-off.
    void showFor(int tag, Dataset *source);

    void Button1Click(); // write off

    Ui::TForm79 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm79> m_ui;
    Dataset *m_source = nullptr;
    int m_sourceId = 0;
};

extern TForm79 *Form79;
