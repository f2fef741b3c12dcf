#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm24;
}

// "Материал": how much of one material a saved shift record used, against the norm for its
// pieces and the batch quantities the server reports.
class TForm24 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm24(QWidget *parent = nullptr);
    ~TForm24() override;

    // The materials of the record (id_smena).
    Dataset *v_cmn_gds_in;
    // The free and the reserved batch of the chosen material (id_smena, id_gds).
    Dataset *v_id_cons_use;
    Dataset *v_id_cons_use1;
    // Material already entered for the record (id_smena, id_gds_use).
    Dataset *sum_smena_gds_use;
    // The norm per piece of the chosen material.
    Dataset *operation;
    // The uses already entered for the record (id_smena).
    Dataset *smena_gds_use;

    // The record, its product and pieces, as the opener set them.
    int RecordId = 0;
    int ItemId = 0;
    QString Pieces;
    int MaterialId = 0;
    double UsedQty = 0;
    double NormQty = 0;

    // What the shift record entry does: the window for the record, its product and pieces; the
    // material list and quantity are reset afterwards.
    void showForRecord(int recordId, int itemId, const QString &pieces);

    void FormActivate() override;
    void FormClose() override;
    void LCB_id_gds_useCloseUp();
    void Button1Click(); // save
    void Button3Click(); // "Удалить": the chosen use entered before, while the record is not accepted

    Ui::TForm24 *ui() const { return m_ui.get(); }

private:
    double usedQty();
    // What the batches shown hold of the material.
    double availableQty() const;
    void openBatches(int material);
    void reloadUses(int recNo);

    std::unique_ptr<Ui::TForm24> m_ui;
};

extern TForm24 *Form24;
