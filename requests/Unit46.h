#pragma once

#include "ui/Forms.h"

#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm46;
}

// "Текущее производство (46)": request lines still waiting for material, per item, colour and
// state; a double click opens the reserve window on the item's lines of that state.
class TForm46 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm46(QWidget *parent = nullptr);
    ~TForm46() override;

    // Lines being drawn up and lines accepted but not yet released, grouped.
    Dataset *app_spec;

    void DBGridEh1DblClick();
    // "Отпущенные": the list of lines released and not yet issued instead, one row a line.
    void CheckBox1Click();
    // "Отменить отпуск" for the current released line.
    void Button1Click();
    void FormClose() override;

    Ui::TForm46 *ui() const { return m_ui.get(); }

private:
    void showList(bool released);

    std::unique_ptr<Ui::TForm46> m_ui;
};

extern TForm46 *Form46;

// Takes the release of a line back as one action, inside the caller's Action: claims the line
// (released, its material not issued), deletes its issue lines and lowers the reserve they raised,
// and puts the line back to the state it had before; a line split off by a partial release goes
// back into its source line while that is still in state 0. Returns the refusal (nothing to
// commit), empty when taken back.
QString TakeBackRelease(Connection *db, int line);
