#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm59;
}

// "Потребность ТМЦ (59)": per bought material, what the unreleased request lines need, what the
// warehouses hold and what is left to buy.
class TForm59 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm59(QWidget *parent = nullptr);
    ~TForm59() override;

    Dataset *gds_needed;

    Ui::TForm59 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm59> m_ui;
};

extern TForm59 *Form59;
