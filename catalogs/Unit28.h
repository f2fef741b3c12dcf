#pragma once

#include "ui/Catalog.h"
#include "ui/Forms.h"

#include <memory>

namespace Ui {
class TForm28;
}

// "Номенклатура": the nomenclature kinds on the shared nomenclature, which the opener opens.
class TForm28 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm28(QWidget *parent = nullptr);
    ~TForm28() override;

    // What "Выбрать" writes into the opener, by its Tag (77: the hour record's product group).
    Catalog::ChooseTargets ChooseTargets;
    // Keeping the catalog from the menu: Tag 0, "Добавить" and "Удалить" shown.
    void KeepingLayout();
    // Choosing for the opener numbered `tag`.
    void ChooseLayout(int tag);

    void Button5Click(); // add
    void Button2Click(); // change, or choose when Tag is not 0
    void Button3Click(); // delete
    void Edit1Change(const QString &text);
    // The third column's cell button: the items of the kind, new ones preset to it.
    void DBGridEh1Columns2CellButtons0Click();

    Ui::TForm28 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm28> m_ui;
};

extern TForm28 *Form28;
