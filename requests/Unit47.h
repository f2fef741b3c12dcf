#pragma once

#include "ui/Forms.h"

#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm47;
}

// "Потребность ТМЦ (47)": the issue lines of released request lines (the shared spec_out);
// "Отгрузить" issues a line's material and puts the line into production.
class TForm47 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm47(QWidget *parent = nullptr);
    ~TForm47() override;

    // The paint issue line of a request line with its warehouse (id_app_spec).
    Dataset *ral_stk;

    void Button1Click(); // "Отгрузить"
    void Button2Click(); // "Отменить выдачу" of the current line's request line
    void FormClose() override;

    Ui::TForm47 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm47> m_ui;
};

extern TForm47 *Form47;

// Takes the material issue of a request line back, inside the caller's Action: claims the line (in
// production with no shift record and no progress yet), deletes its progress rows, marks its issue
// lines unissued and puts it back to state 1 without material cost. Returns the refusal (nothing to
// commit), empty when taken back.
QString TakeBackIssue(Connection *db, int line);
