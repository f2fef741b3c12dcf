#pragma once

#include "ui/Forms.h"

#include <memory>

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

    Ui::TForm46 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm46> m_ui;
};

extern TForm46 *Form46;
