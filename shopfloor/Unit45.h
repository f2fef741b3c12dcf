#pragma once

#include "ui/Forms.h"

#include <QHash>
#include <QString>
#include <memory>

class Dataset;
class QAction;
class QMenu;
class QMenuBar;

namespace Ui {
class TForm45;
}

// "Производство (45)": the daily log of shift work records. It also holds the login record and
// the shift being viewed, which other windows read.
class TForm45 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm45(QWidget *parent = nullptr);
    ~TForm45() override;

    QString LoginName;
    QString LoginPassword;
    int CurrentShift = 1;

    // Rights by login name: "Добавить"/"Изменить"/"Удалить" and "Принять".
    void setLogRights(bool edit, bool accept);
    // The economist only looks: the log's controls that change or switch what is shown go grey.
    void restrictForEconom();

    // The shared dataset of the shift in CurrentShift (Smena1 for anything but 2, 3, 4).
    Dataset *shiftSet() const;

    // Materials a record consumes and has no use entered for (id_smena).
    Dataset *smena_gds_use_cnt;

    QMenuBar *MainMenu1;
    // A menu item by its component name ("N9", "N10").
    QAction *item(const QString &name) const;

    void FormShow() override;
    void DateTChange();
    void RadioButtonClick(int shift);
    void Button1Click(); // "Добавить"
    void Button2Click(); // "Изменить": the record entered anew in its place
    void Button3Click(); // "Удалить": the record taken back
    void Button5Click(); // "Принять" (the planners' double click)
    void Button8Click(); // "Обновить"
    void Button9Click(); // "Ср.сд./хоз. работы": the hourly work of the log's day
    void DBGrid2DblClick();
    void DBGrid2TitleClick(int column);

    Ui::TForm45 *ui() const { return m_ui.get(); }

private:
    void buildMenu();
    void setUpTotals();
    void showDayTotals();
    void markDayOff();
    void viewRecord();
    // The planners' double click on an accepted record: its acceptance taken back.
    void takeBackAcceptance();
    // The entry window's request and line boxes show the record's (view and change); undone by
    // restoreRecordLookups.
    void showRecordLookups(int record);
    void restoreRecordLookups();
    QString m_requisitionSql, m_requisitionItemSql;

    std::unique_ptr<Ui::TForm45> m_ui;
    QHash<QString, QAction *> m_items;
    bool m_settingDate = false;
};

extern TForm45 *Form45;
