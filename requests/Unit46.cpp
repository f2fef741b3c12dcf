#include "requests/Unit46.h"

#include "data/Unit6.h"
#include "requests/Unit48.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui_Unit46.h"

TForm46 *Form46 = nullptr;

namespace {

const QString ListSql = QStringLiteral(
    R"SQL(select sum(sum_all )as sum_all, state,  case  when state=0 then 'Оформление'  when state=1 then 'Склад'  when state=2 then 'Пр-во'  when state=3 then 'Готово'  when state=4 then 'Отгрузка'  when state=5 then 'Отгружено'  else '' end as s_state,  sum(cnt_done) as cnt_done, sum(done) as done, id_ii, ii_s_caption, msm_s_caption,  gds_s_caption, ral_s_caption, sum(gds_need) as gds_need, stk_gds, vas.id_ral  from mnf_app.v_app_spec vas where cnt_done >0 and (state=0 or (state=1 and accept=false))  group by state, id_ii, ii_s_caption, msm_s_caption, gds_s_caption, ral_s_caption, stk_gds, vas.id_ral  order by ii_s_caption  )SQL");

} // namespace

TForm46::TForm46(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm46>())
{
    m_ui->setupUi(this);
    app_spec = new Dataset(DataModule6->ADO_DB, QStringLiteral("app_spec"), ListSql, this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(app_spec);
    grid->setColumns({{QStringLiteral("ii_s_caption"), QStringLiteral("Продукция"), 220},
                      {QStringLiteral("ral_s_caption"), QStringLiteral("Цвет"), 80},
                      {QStringLiteral("gds_s_caption"), QStringLiteral("ТМЦ"), 200},
                      {QStringLiteral("sum_all"), QStringLiteral("Всего"), 70},
                      {QStringLiteral("done"), QStringLiteral("Готово"), 70},
                      {QStringLiteral("cnt_done"), QStringLiteral("Сделать"), 70},
                      {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм."), 55, true},
                      {QStringLiteral("s_state"), QStringLiteral("Состояние"), 90},
                      {QStringLiteral("gds_need"), QStringLiteral("Потребность"), 90},
                      {QStringLiteral("stk_gds"), QStringLiteral("Склад"), 90}});
    applyConventions();
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm46::DBGridEh1DblClick));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
}

TForm46::~TForm46() = default;

void TForm46::DBGridEh1DblClick()
{
    if (!app_spec->active() || app_spec->eof())
        return;
    const int item = app_spec->field(QStringLiteral("id_ii")).asInt();
    const int state = app_spec->field(QStringLiteral("state")).asInt();
    Dataset *lines = DataModule6->app_spec;
    lines->close();
    lines->setParam(QStringLiteral("ii_id1"), item);
    lines->setParam(QStringLiteral("ii_id2"), item);
    lines->setFilter(QStringLiteral("cnt_done>0 and state=") + QString::number(state));
    lines->open();
    lines->setFiltered(true);
    Form48->Tag = 46;
    Platform::showModal(Form48);
    lines->setFiltered(false);
    lines->close();
    // Lines reserved or released meanwhile move on.
    if (app_spec->active())
        Catalog::reopenAt(app_spec, app_spec->recNo());
}
