// Hostile input in every box that reaches the database: texts that quoting, LIKE patterns or a
// narrow column could trip over, typed into the cards that save them and into the lists' search
// boxes; and numbers that do not read, pasted into the quantity, price and hour boxes.
#include "app/Unit1.h"
#include "catalogs/Unit14.h"
#include "catalogs/Unit2.h"
#include "catalogs/Unit26.h"
#include "catalogs/Unit27.h"
#include "catalogs/Unit28.h"
#include "catalogs/Unit29.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit30.h"
#include "catalogs/Unit303.h"
#include "catalogs/Unit31.h"
#include "catalogs/Unit32.h"
#include "catalogs/Unit34.h"
#include "catalogs/Unit35.h"
#include "catalogs/Unit5.h"
#include "catalogs/Unit58.h"
#include "catalogs/Unit7.h"
#include "catalogs/Unit8.h"
#include "catalogs/Unit9.h"
#include "purchasing/Unit60.h"
#include "purchasing/Unit61.h"
#include "purchasing/Unit62.h"
#include "purchasing/Unit63.h"
#include "purchasing/Unit66.h"
#include "requests/Unit41.h"
#include "requests/Unit42.h"
#include "requests/Unit43.h"
#include "requests/Unit44.h"
#include "requests/Unit48.h"
#include "shipping/Unit67.h"
#include "shipping/Unit68.h"
#include "shipping/Unit69.h"
#include "shipping/Unit70.h"
#include "shipping/Unit71.h"
#include "shopfloor/Unit11.h"
#include "shopfloor/Unit24.h"
#include "shopfloor/Unit45.h"
#include "shopfloor/Unit76.h"
#include "shopfloor/Unit77.h"
#include "technology/Choosers.h"
#include "technology/Unit10.h"
#include "technology/Unit33.h"
#include "technology/Unit4.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui_Unit10.h"
#include "ui_Unit11.h"
#include "ui_Unit14.h"
#include "ui_Unit2.h"
#include "ui_Unit24.h"
#include "ui_Unit26.h"
#include "ui_Unit27.h"
#include "ui_Unit28.h"
#include "ui_Unit29.h"
#include "ui_Unit3.h"
#include "ui_Unit30.h"
#include "ui_Unit303.h"
#include "ui_Unit31.h"
#include "ui_Unit32.h"
#include "ui_Unit33.h"
#include "ui_Unit34.h"
#include "ui_Unit35.h"
#include "ui_Unit36.h"
#include "ui_Unit37.h"
#include "ui_Unit38.h"
#include "ui_Unit39.h"
#include "ui_Unit4.h"
#include "ui_Unit40.h"
#include "ui_Unit41.h"
#include "ui_Unit42.h"
#include "ui_Unit43.h"
#include "ui_Unit44.h"
#include "ui_Unit5.h"
#include "ui_Unit58.h"
#include "ui_Unit60.h"
#include "ui_Unit61.h"
#include "ui_Unit62.h"
#include "ui_Unit63.h"
#include "ui_Unit66.h"
#include "ui_Unit67.h"
#include "ui_Unit68.h"
#include "ui_Unit69.h"
#include "ui_Unit7.h"
#include "ui_Unit70.h"
#include "ui_Unit71.h"
#include "ui_Unit72.h"
#include "ui_Unit73.h"
#include "ui_Unit76.h"
#include "ui_Unit77.h"
#include "ui_Unit8.h"
#include "ui_Unit9.h"
#include "warehouse/Unit36.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit38.h"
#include "warehouse/Unit39.h"
#include "warehouse/Unit40.h"
#include "warehouse/Unit72.h"
#include "warehouse/Unit73.h"

#include <QAction>
#include <QScopeGuard>

using Fixture::text;
using Windows::dblClickCurrent;

namespace {

// The messages shown, without the questions a card asks on its way (answered as scripted).
QStringList boxTexts()
{
    // Only boxes whose icon is not Question are kept, so a confirmation answered through
    // answerNext, as on the TForm33 card, is not counted as a message that a test must account
    // for.
    QStringList out;
    for (const auto &b : Platform::Testing::takeShownBoxes())
        if (b.icon != Platform::Icon::Question)
            out << b.text;
    return out;
}

// The hostile texts, by name.
QList<QPair<const char *, QString>> hostileTexts()
{
    // Each entry is a row label and a text, and the labels end up in the data row names as "card
    // label". The "300 characters" case repeats the 8-unit piece 38 times, giving 304 units, and
    // keeps the first 300. The "emoji at the cut" case puts 253 letters before a two-unit emoji
    // and " и ещё", 261 units in all.
    return {
        {"apostrophe", QStringLiteral("O'Brien")},
        {"backslash", QStringLiteral("C:\\new\\table")},
        {"statement", QStringLiteral("x'; drop table person; --")},
        {"double quotes", QStringLiteral("ООО \"Рога\"")},
        {"percent", QStringLiteral("100% сталь")},
        {"underscore", QStringLiteral("a_b")},
        {"300 characters", QStringLiteral("Сталь's ").repeated(38).left(300)},
        {"300 digits", QString(300, QLatin1Char('7'))},
        {"emoji", QStringLiteral("Ключ 🔧")},
        // A column of 254 cuts between the two halves of the emoji.
        {"emoji at the cut", QString(253, QChar(0x0436)) + QStringLiteral("🔧 и ещё")},
        {"cyrillic with yo", QStringLiteral("Ёлкин ёжик")},
    };
}

// The text without a half of a surrogate pair left alone (where a box's length cut an emoji).
QString wholeCharacters(const QString &text)
{
    QString out;
    // Walks the UTF-16 units. A high surrogate followed by a low one is copied as a pair, and i
    // skips the low half. A surrogate unit outside such a pair is dropped, and every other unit is
    // copied. Example: 253 letters followed by a lone high surrogate come back as the 253 letters.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The check i + 1 < size keeps a high surrogate in the last place from reading past the
        // end. Such a unit falls to the else branch and, being a surrogate, is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    return out;
}

// The numbers that must not be written, by name.
QList<QPair<const char *, QString>> badNumbers()
{
    // Eight texts that each box in numberBoxes must refuse with one message of its own. The empty
    // one is skipped where a box sets emptyMeansZero.
    return {
        {"three parts", QStringLiteral("1,2,3")}, {"comma alone", QStringLiteral(",")},
        {"exponent", QStringLiteral("1e308")},    {"minus zero", QStringLiteral("-0")},
        {"letters", QStringLiteral("abc")},       {"empty", QString()},
        {"NaN", QStringLiteral("NaN")},           {"infinity", QStringLiteral("inf")},
    };
}

// A table as it stands: every row as text, by id. What a refused or a single-row save must leave.
struct Snapshot
{
    // The table name, schema included, as placed unquoted into each query below.
    QString table;
    // The ids present when the snapshot was taken, in PostgreSQL array text form; a table with no
    // rows gives "{}".
    QString ids; // "{1,2,7777}"
    // The row text of each of those ids, one per line in id order: the baseline that oldRows() is
    // later compared with.
    QString rows;

    explicit Snapshot(const QString &t) : table(t)
    {
        // The ids are read before the rows, so rows and every later oldRows() cover the same set
        // of ids.
        ids = text(QStringLiteral("select array(select id::int from %1 order by id)::text").arg(t));
        rows = oldRows();
    }
    QString oldRows() const
    {
        // Re-reads only the rows whose id was in the snapshot. A changed row shows a different
        // line and a deleted one drops its line. coalesce turns no rows into an empty text rather
        // than null, so a table empty both times compares equal.
        return text(QStringLiteral("select coalesce(string_agg(t::text, E'\\n' order by id), '') from %1 t "
                                   "where id::int = any('%2'::int[])")
                        .arg(table, ids));
    }
    QString newRows(const QString &what) const
    {
        // Builds a query without running it: `what` over the rows whose id is not among the
        // snapshot's. Example: count(*)::int on T with ids {1,2} gives "select count(*)::int from
        // T where id::int <> all('{1,2}'::int[])". With "{}", every row counts as new.
        return QStringLiteral("select %1 from %2 where id::int <> all('%3'::int[])").arg(what, table, ids);
    }
    // Rows added since the snapshot. The tests expect 0 after a refusal and 1 after a save.
    int newCount() const { return Fixture::scalar(newRows(QStringLiteral("count(*)::int"))).toInt(); }
    // A column of the one row added since.
    QString added(const QString &column) const { return text(newRows(column)); }
};

// ---- Cards that save texts -------------------------------------------------------------------------

// A card under test: the table it adds to, the columns its text boxes fill (in the order of
// `boxes`), and `add` which opens the card from its list, types the text into every text box,
// saves and returns the boxes (as they stood when saving).
struct TextCard
{
    // The table that is snapshotted before add and searched for the one new row afterwards.
    QString table;
    // Paired by index with the boxes that add returns, so both lists must have the same length and
    // order; the test checks the sizes.
    QStringList columns;
    std::function<void()> prepare; // the rows the card needs besides
    // The test reads text() and maxLength() of the returned boxes after add has returned and the
    // card's modal window is gone.
    std::function<QList<QLineEdit *>(const QString &)> add;
    // The messages a card may refuse a text with that does not fit.
    QStringList refusals = {};
};

// Opens the list from the main menu item and runs `inList` in it.
template <class Form>
void withList(const char *menu, const char *listClass, Form *form, const std::function<void(Form *)> &inList)
{
    // The handler is registered before the menu item is triggered, so it is in place when the
    // list's modal window shows. The form pointer is taken as it stands when withList is called.
    Platform::Testing::onModal(QString::fromLatin1(listClass), [&](QDialog *) { inList(form); });
    // Triggering the named menu action shows the list, and the handler above runs while it is
    // open.
    Form1->item(QString::fromLatin1(menu))->trigger();
}

// Puts the same text into every box given, in order.
void typeInto(const QList<QLineEdit *> &boxes, const QString &typed)
{
    for (QLineEdit *box : boxes) {
        // Each box is cleared first, so it ends up holding only what Fixture::type puts in,
        // whatever it held when the card opened.
        box->clear();
        Fixture::type(box, typed);
    }
}

// Passes through to Fixture::department. type stays -1 unless a caller passes one, as the callers
// that need a department of type 2 do.
int department(const QString &caption, int type = -1)
{
    return Fixture::department(caption, type);
}

int position(const QString &caption, int dep)
{
    // Inserts a staffpos row with the caption under department dep and returns its new id. The
    // caption goes into the statement through SqlText.
    return Fixture::scalar(
               QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, id_department) values "
                              "(%1, %2) returning id")
                   .arg(SqlText(caption))
                   .arg(dep))
        .toInt();
}

int role(const QString &caption)
{
    // Inserts an active roles row that begins today, with s_name 'r' and the given caption, and
    // returns its id as an int.
    return Fixture::scalar(QStringLiteral("insert into adm_role.roles(s_name, s_caption, d_begin, b_active) "
                                          "values ('r', %1, current_date, true) returning id::int")
                               .arg(SqlText(caption)))
        .toInt();
}

QMap<QString, TextCard> textCards()
{
    // A fresh map is built on every call, keyed by card class. QMap keeps its keys sorted, so the
    // data rows come out in key order.
    QMap<QString, TextCard> cards;
    cards.insert(QStringLiteral("TForm31"),
                 {QStringLiteral("cmn_department.department"),
                  {QStringLiteral("s_caption"), QStringLiteral("s_description")},
                  [] {},
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      // Each card handler is registered inside its list handler, before the list
                      // button that opens the card is clicked. boxes is filled inside so it can be
                      // returned once both windows have closed.
                      withList<TForm30>("N19", "TForm30", Form30, [&](TForm30 *list) {
                          Platform::Testing::onModal(QStringLiteral("TForm31"), [&](QDialog *) {
                              boxes = {Form31->ui()->Edit1, Form31->ui()->Edit2};
                              typeInto(boxes, typed);
                              Form31->ui()->Button1->click();
                          });
                          // On this list Button5 opens the card; on most other lists Button1 does.
                          list->ui()->Button5->click();
                      });
                      return boxes;
                  }});
    cards.insert(QStringLiteral("TForm27"),
                 {QStringLiteral("hrms_staffpos.staffpos"),
                  {QStringLiteral("s_caption"), QStringLiteral("s_description")},
                  [] { department(QStringLiteral("Цех")); },
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      withList<TForm26>("N8", "TForm26", Form26, [&](TForm26 *list) {
                          Platform::Testing::onModal(QStringLiteral("TForm27"), [&](QDialog *) {
                              boxes = {Form27->ui()->Edit1, Form27->ui()->Edit2};
                              typeInto(boxes, typed);
                              // p_department is set to its first entry, which exists once prepare
                              // has made a department.
                              Form27->ui()->p_department->setCurrentIndex(0);
                              Form27->ui()->Button1->click();
                          });
                          list->ui()->Button1->click();
                      });
                      return boxes;
                  }});
    cards.insert(
        QStringLiteral("TForm2"),
        {QStringLiteral("cmn_contractor.person"),
         {QStringLiteral("s_second_name"), QStringLiteral("s_first_name"), QStringLiteral("s_third_name")},
         [] {
             // TForm2 needs a position, the department that findText looks up below, and a role to
             // pick at index 0.
             position(QStringLiteral("Маляр"), department(QStringLiteral("Цех")));
             role(QStringLiteral("Рабочий"));
         },
         [](const QString &typed) {
             QList<QLineEdit *> boxes;
             withList<TForm5>("N1", "TForm5", Form5, [&](TForm5 *list) {
                 Platform::Testing::onModal(QStringLiteral("TForm2"), [&](QDialog *) {
                     Ui::TForm2 *e = Form2->ui();
                     boxes = {e->Edit1, e->Edit2, e->Edit3};
                     typeInto(boxes, typed);
                     e->LCB_staffpos->setCurrentIndex(0);
                     // The department is chosen by caption rather than by index, so the card gets
                     // the department that prepare made.
                     e->LCB_department->setCurrentIndex(e->LCB_department->findText(QStringLiteral("Цех")));
                     e->LCB_roles->setCurrentIndex(0);
                     e->Button1->click();
                 });
                 list->ui()->Button1->click();
             });
             return boxes;
         },
         {QStringLiteral("Фамилия, имя и отчество вместе длиннее 254 символов!")}});
    cards.insert(QStringLiteral("TForm14"),
                 {QStringLiteral("cmn_contractor.jur_person"),
                  {QStringLiteral("s_caption"), QStringLiteral("s_full_caption"), QStringLiteral("s_inn"),
                   QStringLiteral("s_ogrn")},
                  [] {},
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      withList<TForm34>("N24", "TForm34", Form34, [&](TForm34 *list) {
                          Platform::Testing::onModal(QStringLiteral("TForm14"), [&](QDialog *) {
                              Ui::TForm14 *e = Form14->ui();
                              // The boxes are listed in column order, so Edit2 fills s_caption and
                              // Edit1 fills s_full_caption.
                              boxes = {e->Edit2, e->Edit1, e->Edit3, e->Edit4};
                              typeInto(boxes, typed);
                              // This card saves with Button5.
                              e->Button5->click();
                          });
                          list->ui()->Button1->click();
                      });
                      return boxes;
                  }});
    cards.insert(QStringLiteral("TForm29"),
                 {QStringLiteral("cmn_inventory_items.nomenclature"),
                  {QStringLiteral("s_caption")},
                  [] { department(QStringLiteral("Склад сырья"), 2); },
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      withList<TForm28>("N9", "TForm28", Form28, [&](TForm28 *list) {
                          Platform::Testing::onModal(QStringLiteral("TForm29"), [&](QDialog *) {
                              Ui::TForm29 *e = Form29->ui();
                              boxes = {e->Edit1};
                              typeInto(boxes, typed);
                              // Picked by caption so the card gets the type-2 department that
                              // prepare made.
                              e->p_department->setCurrentIndex(
                                  e->p_department->findText(QStringLiteral("Склад сырья")));
                              e->Button1->click();
                          });
                          list->ui()->Button5->click();
                      });
                      return boxes;
                  }});
    cards.insert(QStringLiteral("TForm9"),
                 {QStringLiteral("mnf_operation.operation_type"),
                  {QStringLiteral("s_caption"), QStringLiteral("s_description")},
                  [] {},
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      withList<TForm8>("N6", "TForm8", Form8, [&](TForm8 *list) {
                          Platform::Testing::onModal(QStringLiteral("TForm9"), [&](QDialog *) {
                              boxes = {Form9->ui()->Edit1, Form9->ui()->Edit2};
                              typeInto(boxes, typed);
                              Form9->ui()->Button1->click();
                          });
                          list->ui()->Button1->click();
                      });
                      return boxes;
                  }});
    cards.insert(QStringLiteral("TForm58"),
                 {QStringLiteral("adm_role.roles"),
                  {QStringLiteral("s_name"), QStringLiteral("s_caption")},
                  [] {},
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      withList<TForm35>("N20", "TForm35", Form35, [&](TForm35 *list) {
                          Platform::Testing::onModal(QStringLiteral("TForm58"), [&](QDialog *) {
                              boxes = {Form58->ui()->Edit1, Form58->ui()->Edit2};
                              typeInto(boxes, typed);
                              // Button5 saves on this card too.
                              Form58->ui()->Button5->click();
                          });
                          list->ui()->Button1->click();
                      });
                      return boxes;
                  }});
    cards.insert(QStringLiteral("TForm7"),
                 {QStringLiteral("cmn_inventory_items.inventory_items"),
                  {QStringLiteral("marka")},
                  [] { Fixture::msm(); },
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      withList<TForm3>("N3", "TForm3", Form3, [&](TForm3 *list) {
                          Platform::Testing::onModal(QStringLiteral("TForm7"), [&](QDialog *) {
                              Ui::TForm7 *e = Form7->ui();
                              boxes = {e->Edit1};
                              typeInto(boxes, typed);
                              // Both combo boxes take their first entry, so only the typed text
                              // varies between rows.
                              e->cb_operation_state->setCurrentIndex(0);
                              e->cb_msm->setCurrentIndex(0);
                              e->Button1->click();
                          });
                          list->ui()->Button1->click();
                      });
                      return boxes;
                  }});
    cards.insert(QStringLiteral("TForm33"),
                 {QStringLiteral("mnf_proc_tech.proc_tech"),
                  {QStringLiteral("s_caption")},
                  [] {
                      // The card below picks these two items by marka, so their names must match
                      // the strings in its loop.
                      const int unit = Fixture::msm();
                      Fixture::item(QStringLiteral("Балка Б-1"), 2, unit);
                      Fixture::item(QStringLiteral("Заготовка З-1"), 1, unit);
                  },
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      withList<TForm4>("N4", "TForm4", Form4, [&](TForm4 *list) {
                          Platform::Testing::onModal(QStringLiteral("TForm33"), [&](QDialog *) {
                              Ui::TForm33 *c = Form33->ui();
                              // For each item a TForm3 handler that locates it by marka is
                              // registered, and then the button that opens the chooser is clicked:
                              // Button5 for the name starting with Б, Button7 for the other.
                              // startsWith compares the UTF-8 bytes of both literals.
                              for (const char *marka : {"Балка Б-1", "Заготовка З-1"}) {
                                  Platform::Testing::onModal(QStringLiteral("TForm3"), [marka](QDialog *) {
                                      // QVERIFY in a handler returns only from that lambda. The
                                      // test catches a failure afterwards through
                                      // QTest::currentTestFailed().
                                      QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("marka"),
                                                                                   QString::fromUtf8(marka)));
                                      Form3->ui()->Button2->click();
                                  });
                                  (QByteArray(marka).startsWith("Б") ? c->Button5 : c->Button7)->click();
                              }
                              boxes = {c->Edit3};
                              typeInto(boxes, typed);
                              // Scripts the answer to the next question box the card asks.
                              // boxTexts leaves that box out because of its Question icon.
                              Platform::Testing::answerNext(QMessageBox::Yes);
                              c->Button6->click();
                              c->Button8->click();
                          });
                          list->ui()->Button1->click();
                      });
                      return boxes;
                  }});
    cards.insert(QStringLiteral("TForm39"),
                 {QStringLiteral("stk_stocks.stock_in"),
                  {QStringLiteral("id_accomp_doc")},
                  Fixture::loadDemo,
                  [](const QString &typed) {
                      QList<QLineEdit *> boxes;
                      // Three modal levels: menu item N15 shows TForm36, its Button1 opens
                      // TForm37, and that window's Button1 opens the TForm39 card. Each handler is
                      // registered before the click that opens its window.
                      Platform::Testing::onModal(QStringLiteral("TForm36"), [&](QDialog *) {
                          Platform::Testing::onModal(QStringLiteral("TForm37"), [&](QDialog *) {
                              Platform::Testing::onModal(QStringLiteral("TForm39"), [&](QDialog *) {
                                  Ui::TForm39 *card = Form39->ui();
                                  // Button3 below opens TForm34. This handler only clicks Button2
                                  // there, without locating a row.
                                  Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                                      Form34->ui()->Button2->click();
                                  });
                                  card->Button3->click();
                                  card->cb_department->setCurrentIndex(0);
                                  // Only Edit2 is typed into. The test expects it to keep digits
                                  // only, and expects an empty box to be stored as "0".
                                  boxes = {card->Edit2};
                                  typeInto(boxes, typed);
                                  card->Button1->click();
                              });
                              Form37->ui()->Button1->click();
                          });
                          Form36->ui()->Button1->click();
                      });
                      // Triggered last, after every handler is in place; this is what starts the
                      // chain.
                      Form1->item(QStringLiteral("N15"))->trigger();
                      return boxes;
                  }});
    return cards;
}

// ---- Headers that take chosen names ---------------------------------------------------------------

// A header card that takes a contractor and a worker through their choosers: the menu item and
// register that add it, the table and its contractor column, and its buttons.
struct HeaderCard
{
    // The menu item the test triggers to show the register.
    const char *menu;
    const char *registerClass;
    // The class names the test passes to onModal for the register and the card.
    const char *cardClass;
    QString table;
    // The column whose value must be the chosen contractor's id. For stock_out it is id_jur_pers.
    QString contractorColumn;
    std::function<void()> add; // the register's "Добавить"
    // Returns the card as a QDialog so the test can check that it closed on save.
    std::function<QDialog *()> card;
    // The test registers TForm34 and TForm5 handlers before the first two, and save must close the
    // card.
    std::function<void()> chooseContractor, chooseWorker, save;
};

QMap<QString, HeaderCard> headerCards()
{
    QMap<QString, HeaderCard> cards;
    // The three entries use the same buttons: the register's Button1 adds, and on the card Button3
    // chooses the contractor, Button5 the worker and Button1 saves.
    cards.insert(QStringLiteral("TForm43"),
                 {"N17", "TForm41", "TForm43", QStringLiteral("mnf_app.app_doc"),
                  QStringLiteral("id_jur_person"), [] { Form41->ui()->Button1->click(); },
                  [] { return static_cast<QDialog *>(Form43); }, [] { Form43->ui()->Button3->click(); },
                  [] { Form43->ui()->Button5->click(); }, [] { Form43->ui()->Button1->click(); }});
    cards.insert(QStringLiteral("TForm61"),
                 {"N31", "TForm60", "TForm61", QStringLiteral("stk_purchase.purchase_doc"),
                  QStringLiteral("id_jur_person"), [] { Form60->ui()->Button1->click(); },
                  [] { return static_cast<QDialog *>(Form61); }, [] { Form61->ui()->Button3->click(); },
                  [] { Form61->ui()->Button5->click(); }, [] { Form61->ui()->Button1->click(); }});
    cards.insert(QStringLiteral("TForm68"),
                 {"N32", "TForm67", "TForm68", QStringLiteral("stk_stocks.stock_out"),
                  QStringLiteral("id_jur_pers"), [] { Form67->ui()->Button1->click(); },
                  [] { return static_cast<QDialog *>(Form68); }, [] { Form68->ui()->Button3->click(); },
                  [] { Form68->ui()->Button5->click(); }, [] { Form68->ui()->Button1->click(); }});
    return cards;
}

// ---- Search boxes ----------------------------------------------------------------------------------

// A list with a search box: the menu item and class that show it, its dataset, the fields the
// search looks in, whether it finds the text anywhere (else at the start), and how a row with a
// given caption is made.
struct SearchList
{
    const char *menu;
    const char *listClass;
    // Returns the search box at the time of the call, not at the time the entry is built.
    std::function<QLineEdit *()> box;
    // The dataset the list filters. Its rows after typing are compared with the rows the test
    // picks itself.
    std::function<Dataset *()> dataset;
    // The fields the text is matched against. The first one's values are also the ones listed and
    // compared.
    QStringList fields;
    // When true, the text may appear anywhere in a field; when false, a field must start with it.
    // Both are case-insensitive, as in found().
    bool anywhere;
    // Inserts one row whose first field holds the given text, together with any rows it depends
    // on.
    std::function<void(const QString &)> make;
    std::function<void()> open = {}; // for a list no menu item shows
};

QMap<QString, SearchList> searchLists()
{
    // box(&FormX) keeps the address of the global form pointer and dereferences it only when
    // called, so it reads whatever that global holds while the list is open.
    const auto box = [](auto form) { return [form] { return (*form)->ui()->Edit1; }; };
    QMap<QString, SearchList> lists;
    lists.insert(QStringLiteral("TForm30"), {"N19",
                                             "TForm30",
                                             box(&Form30),
                                             [] { return DataModule6->department; },
                                             {"s_caption"},
                                             false,
                                             [](const QString &c) { department(c); }});
    lists.insert(QStringLiteral("TForm26"),
                 {"N8",
                  "TForm26",
                  box(&Form26),
                  [] { return DataModule6->staffpos; },
                  {"s_caption"},
                  false,
                  [](const QString &c) {
                      // Reuses the highest-id department captioned Цех. max over no rows is null
                      // and is coalesced to 0, and a 0 makes a new department.
                      int dep =
                          Fixture::scalar(QStringLiteral("select coalesce(max(id), 0)::int from "
                                                         "cmn_department.department where s_caption='Цех'"))
                              .toInt();
                      if (dep == 0)
                          dep = department(QStringLiteral("Цех"));
                      position(c, dep);
                  }});
    lists.insert(QStringLiteral("TForm34"),
                 {"N24",
                  "TForm34",
                  box(&Form34),
                  [] { return DataModule6->jur_person; },
                  {"s_caption"},
                  true,
                  [](const QString &c) {
                      // jur_person rows get a fixed s_full_caption; only s_caption carries the
                      // text.
                      SQL_EXEC(
                          QStringLiteral("insert into cmn_contractor.jur_person(s_caption, s_full_caption) "
                                         "values (%1, 'Полное')")
                              .arg(SqlText(c)));
                  }});
    lists.insert(QStringLiteral("TForm28"),
                 {"N9",
                  "TForm28",
                  box(&Form28),
                  [] { return DataModule6->nomenclature; },
                  {"s_caption"},
                  false,
                  [](const QString &c) {
                      // The same reuse rule, applied to any department of type 2.
                      int store = Fixture::scalar(QStringLiteral("select coalesce(max(id), 0)::int from "
                                                                 "cmn_department.department where type=2"))
                                      .toInt();
                      if (store == 0)
                          store = department(QStringLiteral("Склад"), 2);
                      SQL_EXEC(QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, "
                                              "id_department) values (%1, %2)")
                                   .arg(SqlText(c))
                                   .arg(store));
                  }});
    lists.insert(QStringLiteral("TForm8"),
                 {"N6",
                  "TForm8",
                  box(&Form8),
                  [] { return DataModule6->operation_type; },
                  {"s_caption"},
                  false,
                  [](const QString &c) {
                      SQL_EXEC(
                          QStringLiteral("insert into mnf_operation.operation_type(s_caption) values (%1)")
                              .arg(SqlText(c)));
                  }});
    lists.insert(QStringLiteral("TForm32"), {"N21",
                                             "TForm32",
                                             box(&Form32),
                                             [] { return DataModule6->role; },
                                             {"s_caption"},
                                             false,
                                             [](const QString &c) { role(c); }});
    lists.insert(QStringLiteral("TForm3"),
                 {"N3",
                  "TForm3",
                  box(&Form3),
                  [] { return DataModule6->inventory_items; },
                  {"marka", "s_nom"},
                  true,
                  [](const QString &c) {
                      // With a process: the search shows items that have one.
                      const int id = Fixture::item(c, 2);
                      // The item id goes into both id_inventory_items and id_gds, so the process
                      // points at its own item.
                      SQL_EXEC(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                              "id_inventory_items, id_gds) values ('ТП', %1, %1)")
                                   .arg(id));
                  }});
    lists.insert(QStringLiteral("TForm4"),
                 {"N4",
                  "TForm4",
                  box(&Form4),
                  [] { return DataModule6->proc_tech; },
                  {"s_ii"},
                  false,
                  [](const QString &c) {
                      // TForm4 searches s_ii. The process made here carries the new item's id in
                      // both columns.
                      const int id = Fixture::item(c, 2);
                      SQL_EXEC(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                              "id_inventory_items, id_gds) values ('ТП', %1, %1)")
                                   .arg(id));
                  }});
    // TForm303 has no menu item, so menu is nullptr and the test calls open instead. open shows
    // the chooser with a where clause on ii.id_type.
    lists.insert(
        QStringLiteral("TForm303"),
        {nullptr,
         "TForm303",
         box(&Form303),
         [] { return Form303->inventory_items; },
         {"marka"},
         true,
         [](const QString &c) { Fixture::item(c, 2); },
         [] { Choosers::chooseSourceWithNomenclatureChooser(QStringLiteral("where ii.id_type <> 1")); }});
    lists.insert(QStringLiteral("TForm5"),
                 {"N1",
                  "TForm5",
                  box(&Form5),
                  [] { return DataModule6->workers; },
                  {"s_caption", "s_staffpos"},
                  false,
                  [](const QString &c) {
                      // Each worker gets a new department whose caption ends in qHash of the text,
                      // a new Маляр position in it and a new Рабочий role. The person is then
                      // inserted with the text as both s_caption and s_second_name.
                      const int dep = department(QStringLiteral("Цех ") + QString::number(qHash(c)));
                      const int pos = position(QStringLiteral("Маляр"), dep);
                      SQL_EXEC(
                          QStringLiteral("insert into cmn_contractor.person(s_caption, s_second_name, "
                                         "s_first_name, s_third_name, id_staffpos, id_department, id_role) "
                                         "values (%1, %1, 'И', 'О', %2, %3, %4)")
                              .arg(SqlText(c))
                              .arg(pos)
                              .arg(dep)
                              .arg(role(QStringLiteral("Рабочий"))));
                  }});
    return lists;
}

// A row that a wildcard reading of the text would find and a literal one would not.
QString wildcardDecoy(const QString &t)
{
    // Example: "100% сталь" becomes "1000 кг  сталь" and "a_b" becomes "a-b". Read as LIKE
    // patterns, the typed texts would match these rows; read literally, they would not. A text
    // without % or _ comes back unchanged.
    return QString(t)
        .replace(QLatin1Char('%'), QStringLiteral("0 кг "))
        .replace(QLatin1Char('_'), QLatin1Char('-'));
}

bool found(const QString &value, const QString &typed, bool anywhere)
{
    // Example: with anywhere false, "o'brien" is found in "O'BRIEN 2" but not in "2 O'Brien",
    // which contains would accept.
    return anywhere ? value.contains(typed, Qt::CaseInsensitive)
                    : value.startsWith(typed, Qt::CaseInsensitive);
}

// ---- Number boxes ----------------------------------------------------------------------------------

// A number box under test: the tables a save would write, and `save` which opens the window with
// everything else valid, pastes the text into the box and saves; it returns whether the window
// stayed open.
struct NumberBox
{
    // Every table listed is snapshotted before the save. After a refusal, none of them may gain or
    // change a row.
    QStringList tables;
    std::function<void()> prepare; // the rows the window needs
    // The test requires true: the window must still be visible after its save button was clicked.
    std::function<bool(const QString &)> save;
    // When set, the "empty" case of badNumbers is skipped for this box.
    bool emptyMeansZero = false; // an empty box is a legitimate 0 here
};

// The process and operation type of the operation card.
int g_process = 0;
// The receipt order of the line card.
int g_order = 0;

// The item card from the item list: name, type and unit valid, `field` pasted.
bool saveItemCard(QLineEdit *(*field)(Ui::TForm7 *), const QString &pasted)
{
    // Stays false unless the card handler ran and found the card still visible after Button1.
    bool open = false;
    withList<TForm3>("N3", "TForm3", Form3, [&](TForm3 *list) {
        Platform::Testing::onModal(QStringLiteral("TForm7"), [&](QDialog *d) {
            Ui::TForm7 *e = Form7->ui();
            e->Edit1->setText(QStringLiteral("Лист"));
            e->cb_operation_state->setCurrentIndex(0);
            e->cb_msm->setCurrentIndex(0);
            // setText puts the whole text in at once, as a paste would. field picks which of the
            // card's boxes gets it.
            field(e)->setText(pasted);
            e->Button1->click();
            // Read inside the handler, while the dialog still exists and before its exec returns.
            open = d->isVisible();
        });
        list->ui()->Button1->click();
    });
    return open;
}

// The operation card of a new process: number, type and kind valid, the price pasted.
void prepareOperationCard()
{
    const int unit = Fixture::msm();
    const int made = Fixture::item(QStringLiteral("Балка Б-1"), 2, unit);
    const int source = Fixture::item(QStringLiteral("Заготовка З-1"), 1, unit);
    // Two items and a process made from the first and sourced from the second. g_process keeps the
    // process id for saveOperationCard to locate, and the operation type row gives TForm8 a row to
    // offer.
    g_process = Fixture::scalar(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                               "id_inventory_items, id_gds) values ('ТП', %1, %2) "
                                               "returning id")
                                    .arg(made)
                                    .arg(source))
                    .toInt();
    SQL_EXEC(QStringLiteral("insert into mnf_operation.operation_type(s_caption) values ('Резка')"));
}

bool saveOperationCard(const QString &pasted)
{
    bool open = false;
    withList<TForm4>("N4", "TForm4", Form4, [&](TForm4 *list) {
        // Makes the prepared process current so that list Button2 opens TForm33 for it. This
        // QVERIFY returns only from the lambda.
        QVERIFY(DataModule6->proc_tech->locate(QStringLiteral("id"), g_process));
        Platform::Testing::onModal(QStringLiteral("TForm33"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm10"), [&](QDialog *d) {
                Ui::TForm10 *o = Form10->ui();
                Platform::Testing::onModal(QStringLiteral("TForm8"),
                                           [](QDialog *) { Form8->ui()->Button2->click(); });
                // Button4 opens TForm8, whose handler clicks Button2. The kind is then set by key
                // 0, and the paste goes into Edit3 before Button3 saves.
                o->Button4->click();
                o->cb_operation_state->setKeyValue(0);
                o->Edit3->setText(pasted);
                o->Button3->click();
                open = d->isVisible();
            });
            // Button1 opens the TForm10 operation card, and Button8 is clicked once that card's
            // handler is done.
            Form33->ui()->Button1->click();
            Form33->ui()->Button8->click();
        });
        list->ui()->Button2->click();
    });
    return open;
}

// The line card of demo request 1: item and colour valid, `field` pasted, the other box valid.
bool saveRequestLine(bool countBox, const QString &pasted)
{
    bool open = false;
    Platform::Testing::onModal(QStringLiteral("TForm41"), [&](QDialog *) {
        // Stands the TForm41 register on request 1 before its current row is double-clicked.
        QVERIFY(DataModule6->app_doc->locate(QStringLiteral("id"), 1));
        Platform::Testing::onModal(QStringLiteral("TForm42"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm44"), [&](QDialog *d) {
                Ui::TForm44 *card = Form44->ui();
                Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                    QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("marka"),
                                                                 QStringLiteral("Стойка стеллажа С-2000")));
                    Form3->ui()->Button2->click();
                });
                // Button5 opens TForm3, whose handler locates the item by marka and clicks
                // Button2.
                card->Button5->click();
                card->LCB_ral->setCurrentIndex(card->LCB_ral->findText(QStringLiteral("RAL 9016")));
                // When countBox is true, Edit3 gets the paste and Edit1 the valid 400; otherwise
                // Edit3 gets 5 and Edit1 the paste. The "quantity" entry passes true.
                card->Edit3->setText(countBox ? pasted : QStringLiteral("5"));
                card->Edit1->setText(countBox ? QStringLiteral("400") : pasted);
                card->Button1->click();
                open = d->isVisible();
            });
            Form42->ui()->Button1->click();
        });
        // The double click on the current grid row opens TForm42, whose handler is already
        // registered.
        dblClickCurrent(Form41->ui()->DBGridEh1);
    });
    // Opens the register; every handler above runs from this call.
    Form1->item(QStringLiteral("N17"))->trigger();
    return open;
}

// The line card of a new receipt order line: item chosen, `field` pasted, the other box valid.
void prepareReceiptLine()
{
    Fixture::loadDemo();
    // A receipt order inserted directly, with the ids in the statement used as given. g_order
    // keeps its id for saveReceiptLine.
    g_order = Fixture::scalar(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, "
                                             "id_department, id_accomp_doc) values ('2025-04-01', 4, "
                                             "21, '0') returning id"))
                  .toInt();
}

bool saveReceiptLine(bool countBox, const QString &pasted)
{
    bool open = false;
    Platform::Testing::onModal(QStringLiteral("TForm36"), [&](QDialog *) {
        Platform::Testing::onModal(QStringLiteral("TForm37"), [&](QDialog *) {
            Form37->ui()->DTPicker1->setDate(QDate(2025, 4, 1)); // the order's day
            // g_order is located only after DTPicker1 has been set. A failed locate returns from
            // this handler alone.
            QVERIFY(DataModule6->stock_in->locate(QStringLiteral("id"), g_order));
            Platform::Testing::onModal(QStringLiteral("TForm38"), [&](QDialog *) {
                Platform::Testing::onModal(QStringLiteral("TForm40"), [&](QDialog *d) {
                    Ui::TForm40 *card = Form40->ui();
                    Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                        // The chooser takes the item with id 4.
                        QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), 4));
                        Form3->ui()->Button2->click();
                    });
                    card->Button5->click();
                    // When countBox is true, Edit3 gets the paste and Edit4 gets 10; otherwise
                    // Edit3 gets 5 and Edit4 gets the paste.
                    card->Edit3->setText(countBox ? pasted : QStringLiteral("5"));
                    card->Edit4->setText(countBox ? QStringLiteral("10") : pasted);
                    card->Button1->click();
                    open = d->isVisible();
                });
                Form38->ui()->Button1->click();
            });
            dblClickCurrent(Form37->ui()->DBGridEh1);
        });
        Form36->ui()->Button1->click();
    });
    Form1->item(QStringLiteral("N15"))->trigger();
    return open;
}

// A purchase request being drawn up (demo plant) with one line of blue paint.
int g_purchase = 0;

void preparePurchase()
{
    Fixture::loadDemo();
    // A purchase document due current_date + 7. g_purchase keeps its id, which withPurchaseLines
    // opens.
    g_purchase =
        Fixture::scalar(QStringLiteral("insert into stk_purchase.purchase_doc(id_jur_person, id_person, "
                                       "d_in) values (5, 12, current_date + 7) returning id"))
            .toInt();
    // One line with cnt and cnt_need 20 and gds_price 515. The TForm66 cases edit this line.
    SQL_EXEC(QStringLiteral("insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need, "
                            "gds_price) values (%1, 8, 20, 20, 515)")
                 .arg(g_purchase));
}

// A new purchase line: sheet steel chosen, `field` pasted, the other box valid.
bool savePurchaseLine(bool countBox, const QString &pasted)
{
    bool open = false;
    // withPurchaseLines opens the lines window of g_purchase and runs the code with its ui. There,
    // Button1 opens the TForm63 card.
    Windows::withPurchaseLines(g_purchase, [&](Ui::TForm62 *lines) {
        Platform::Testing::onModal(QStringLiteral("TForm63"), [&](QDialog *d) {
            Ui::TForm63 *card = Form63->ui();
            Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), 1));
                Form3->ui()->Button2->click();
            });
            card->Button5->click();
            card->Edit3->setText(countBox ? pasted : QStringLiteral("5"));
            // The valid price is written with a comma as the decimal separator: 91,5.
            card->Edit1->setText(countBox ? QStringLiteral("91,5") : pasted);
            card->Button1->click();
            open = d->isVisible();
            // A refused card is still visible. Once the result is recorded, reject() closes it.
            if (open)
                d->reject();
        });
        lines->Button1->click();
    });
    return open;
}

// The quantity (column 1) or price (column 3) window of the paint line.
bool savePurchaseCell(int column, const QString &pasted)
{
    bool open = false;
    Windows::withPurchaseLines(g_purchase, [&](Ui::TForm62 *lines) {
        Platform::Testing::onModal(QStringLiteral("TForm66"), [&](QDialog *d) {
            Form66->ui()->Edit1->setText(pasted);
            Form66->ui()->Button1->click();
            open = d->isVisible();
            if (open)
                d->reject();
        });
        // clickCellButton on the current line opens TForm66. The entries use column 1 for quantity
        // and column 3 for price.
        lines->DBGridEh1->clickCellButton(column);
    });
    return open;
}

// A worker, a product group and the hourly kinds of the auxiliary-hours card.
void prepareHours()
{
    // Sets up a department with a Сварщик position and the employee Иванов И. И., whom the TForm5
    // handler below locates by that caption.
    const int shop = department(QStringLiteral("Цех 1"));
    const int pos = position(QStringLiteral("Сварщик"), shop);
    SQL_EXEC(
        QStringLiteral("insert into cmn_contractor.person(s_caption, id_staffpos, id_department, id_role, "
                       "b_employee) values ('Иванов И. И.', %1, %2, %3, true)")
            .arg(pos)
            .arg(shop)
            .arg(role(QStringLiteral("Рабочий"))));
    // The group Стеллажи, which the TForm28 handler locates.
    SQL_EXEC(QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, id_department) values "
                            "('Стеллажи', %1)")
                 .arg(shop));
    // Sets the price on hour_work row 7777, the row that saveHours picks with cb_type_work.
    SQL_EXEC(QStringLiteral("update accounts_dep.hour_work set price = 180 where id = 7777"));
}

// The hours of a new record of a weekday, worker, group and kind chosen.
bool saveHours(const QString &pasted)
{
    bool open = false;
    Platform::Testing::onModal(QStringLiteral("TForm76"), [&](QDialog *) {
        Platform::Testing::onModal(QStringLiteral("TForm77"), [&](QDialog *d) {
            Ui::TForm77 *card = Form77->ui();
            Platform::Testing::onModal(QStringLiteral("TForm5"), [](QDialog *) {
                QVERIFY(DataModule6->workers->locate(QStringLiteral("s_caption"),
                                                     QStringLiteral("Иванов И. И.")));
                Form5->ui()->Button2->click();
            });
            // Button2 opens TForm5 for the worker and Button3 opens TForm28 for the group. Each
            // chooser's handler is registered before its button is clicked.
            card->Button2->click();
            Platform::Testing::onModal(QStringLiteral("TForm28"), [](QDialog *) {
                QVERIFY(DataModule6->nomenclature->locate(QStringLiteral("s_caption"),
                                                          QStringLiteral("Стеллажи")));
                Form28->ui()->Button2->click();
            });
            card->Button3->click();
            // The kind is set by key to the hour_work row that prepareHours priced.
            card->cb_type_work->setKeyValue(7777);
            card->Edit6->setText(pasted);
            card->Button1->click();
            open = d->isVisible();
            if (open)
                d->reject();
        });
        // Button5 of TForm76 opens the TForm77 card.
        Form76->ui()->Button5->click();
    });
    // Shows TForm76 for a fixed day, and the handlers above run from this call.
    Form76->showForDate(QDate(2026, 12, 9));
    return open;
}

// Shelves of a request made and received (6 of 10 made, 2 of them free) and a shipping request
// to put them into (demo plant).
int g_request = 0, g_shipping = 0;
// Ids used as given: the shipment line chooses FinishedStore, and the other two pick out the shelf
// line and its colour.
const int FinishedStore = 6, Shelf = 13, Ral7024 = 7;

void prepareShipping()
{
    Fixture::loadDemo();
    g_request =
        Fixture::scalar(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values (1, 2) "
                                       "returning id"))
            .toInt();
    // The line asks for 10 with done 6, and app_spec_ship holds 10 for the same item and colour.
    SQL_EXEC(
        QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, "
                       "state, accept, accept_stock) values (%1, %2, 10, 6, %3, 10, 500, 3, true, 2)")
            .arg(g_request)
            .arg(Shelf)
            .arg(Ral7024));
    SQL_EXEC(
        QStringLiteral("insert into mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) values (%1, %2, "
                       "%3, 10)")
            .arg(g_request)
            .arg(Shelf)
            .arg(Ral7024));
    // A count of 6 less a reserve of 4 leaves the 2 free pieces.
    SQL_EXEC(
        QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values "
                       "(%1, %2, %3, 6, 4, 100)")
            .arg(FinishedStore)
            .arg(Shelf)
            .arg(Ral7024));
    g_shipping = Fixture::scalar(QStringLiteral("insert into stk_stocks.stock_out(id_person, id_jur_pers, "
                                                "date_out) values (2, 1, current_date) returning id"))
                     .toInt();
}

// The quantity window of a new shipment line of those shelves, the warehouse chosen.
bool saveShipmentQuantity(const QString &pasted)
{
    bool open = false;
    // Order of opening: menu item N32 shows TForm67, the grid's dblClick signal opens TForm69, its
    // Button1 opens TForm70, and that window's Button1 opens TForm71 once the request line is
    // located.
    Platform::Testing::onModal(QStringLiteral("TForm67"), [&](QDialog *) {
        QVERIFY(Form67->stock_out->locate(QStringLiteral("id"), g_shipping));
        Platform::Testing::onModal(QStringLiteral("TForm69"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm70"), [&](QDialog *) {
                QVERIFY(Form70->app_spec->locate(QStringLiteral("id_app_doc"), g_request));
                Platform::Testing::onModal(QStringLiteral("TForm71"), [&](QDialog *d) {
                    Form71->ui()->Edit1->setText(pasted);
                    // The warehouse is set by key after the paste and before Button1.
                    Form71->ui()->cb_stock->setKeyValue(FinishedStore);
                    Form71->ui()->Button1->click();
                    open = d->isVisible();
                });
                Form70->ui()->Button1->click();
            });
            Form69->ui()->Button1->click();
        });
        Q_EMIT Form67->ui()->DBGridEh1->dblClick();
    });
    Form1->item(QStringLiteral("N32"))->trigger();
    return open;
}

// Sheet steel in the raw-material warehouse (10, 3 reserved) to move to the blanks warehouse.
int g_stockRow = 0;

void prepareTransfer()
{
    // Two departments, of types 2 and 1, and an item. stockRow puts the texts 10, 3 and 92.5 into
    // the first department and returns the row id, which is kept in g_stockRow.
    const int raw = department(QStringLiteral("Склад сырья"), 2);
    department(QStringLiteral("Склад заготовок"), 1);
    const int sheet = Fixture::item(QStringLiteral("Лист 2 мм"), 0);
    g_stockRow =
        Fixture::stockRow(raw, sheet, QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("92.5"));
}

bool saveTransfer(const QString &pasted)
{
    bool open = false;
    // saveTransfer opens the stock dataset itself, makes the prepared row current before showFor
    // gets the dataset, and closes the dataset at the end.
    Dataset *ds = DataModule6->stock;
    ds->open();
    // QVERIFY returns without a value on failure, so it is wrapped in a lambda that is called at
    // once inside this bool function. The test sees the failure through
    // QTest::currentTestFailed().
    [&] { QVERIFY(ds->locate(QStringLiteral("id"), g_stockRow)); }();
    Platform::Testing::onModal(QStringLiteral("TForm73"), [&](QDialog *d) {
        Ui::TForm73 *w = Form73->ui();
        const int index = w->cb_stock->findText(QStringLiteral("Склад заготовок"));
        w->cb_stock->setCurrentIndex(index);
        // QComboBox::setCurrentIndex does not emit activated, so it is emitted here by hand for
        // the window to react as it would to a choice.
        Q_EMIT w->cb_stock->activated(index);
        w->Edit1->setText(pasted);
        w->Button1->click();
        open = d->isVisible();
    });
    // Opens TForm73 for the dataset with a filter on type 1 or 2; 36 is passed as given.
    Form73->showFor(36, ds, QStringLiteral("type =1 OR type =2"));
    ds->close();
    return open;
}

// A line of 10 shelving posts in RAL 7024 to release, with pipe and paint in the raw-material
// warehouse (demo plant).
int g_line = 0;
// Ids used as given, for the raw-material store, the pipe and the post item.
const int RawStore = 8, Pipe = 3, Post = 12;

void prepareRelease()
{
    Fixture::loadDemo();
    // Every stock row is deleted, so the two rows added next are the only rows in
    // stk_stocks.stock.
    SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
    Fixture::stockRow(RawStore, Pipe, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("100"));
    Fixture::stockRow(RawStore, Ral7024, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("100"));
    const int doc =
        Fixture::scalar(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values "
                                       "(1, 2) returning id"))
            .toInt();
    // The line takes id_gds from the process of item Post through the join. It is inserted with
    // cnt 10, price 400 and cost_price 300, and g_line keeps its id.
    g_line =
        Fixture::scalar(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, "
                                       "price, cost_price) select %1, ii.id, 10, %2, pt.id_gds, 400, 300 "
                                       "from cmn_inventory_items.inventory_items ii join "
                                       "mnf_proc_tech.proc_tech pt on pt.id_inventory_items = ii.id where "
                                       "ii.id = %3 returning id")
                            .arg(doc)
                            .arg(Ral7024)
                            .arg(Post))
            .toInt();
}

// The release window the reserve routine opens for the line, both warehouses chosen.
bool saveRelease(const QString &pasted)
{
    bool open = false;
    Platform::Testing::onModal(QStringLiteral("TForm72"), [&](QDialog *d) {
        Ui::TForm72 *w = Form72->ui();
        w->Edit1->setText(pasted);
        w->cb_stock->setKeyValue(RawStore);
        w->cb_ral_stock->setKeyValue(RawStore);
        w->Button1->click();
        open = d->isVisible();
    });
    // standOnLine makes g_line current, and ReserveLine(0) then shows TForm72, whose handler is
    // already registered.
    Windows::standOnLine(g_line);
    Form48->ReserveLine(0);
    // app_spec is closed once the release window is done.
    DataModule6->app_spec->close();
    return open;
}

// A shift record of the shop floor's line through the production log's "Добавить": 4 pieces in 8
// hours with no rejects, one of the three boxes pasted.
bool saveShiftRecord(QLineEdit *(*field)(Ui::TForm11 *), const QString &pasted)
{
    bool open = false;
    // Only pieces is set in the entry. field picks which of Edit3, Edit6 or Edit4 gets the paste
    // after withShiftRecord has filled the card.
    Windows::ShiftEntry e;
    e.pieces = QStringLiteral("4");
    Windows::withShiftRecord(e, [&](Ui::TForm11 *ui) {
        field(ui)->setText(pasted);
        ui->Button1->click();
        // Counts as open only while Form11 is visible and its RecordId is still 0, so a card that
        // stays up after writing a record does not count.
        open = Form11->isVisible() && Form11->RecordId == 0;
    });
    return open;
}

// A shift record of 10 shelves using 0.5 of sheet a piece; 20 of the sheet released for its line.
int g_record = 0, g_product = 0;

void prepareMaterialUse()
{
    // materialRecord makes the record and returns its id and product. The texts 20 and 100 are
    // passed as given.
    const Windows::MaterialRecord r = Windows::materialRecord(QStringLiteral("20"), QStringLiteral("100"));
    g_record = r.id;
    g_product = r.product;
}

// The sheet's use of the record, the material chosen.
bool saveMaterialUse(const QString &pasted)
{
    bool open = false;
    Platform::Testing::onModal(QStringLiteral("TForm24"), [&](QDialog *d) {
        Ui::TForm24 *w = Form24->ui();
        // The material is picked by text, and activated is emitted by hand because setCurrentIndex
        // does not emit it.
        const int index = w->LCB_id_gds_use->findText(QStringLiteral("Лист 2 мм"));
        w->LCB_id_gds_use->setCurrentIndex(index);
        Q_EMIT w->LCB_id_gds_use->activated(index);
        w->Edit7->setText(pasted);
        w->Button1->click();
        open = d->isVisible();
    });
    // Opens TForm24 for the record with the text 10, and the handler runs there.
    Form24->showForRecord(g_record, g_product, QStringLiteral("10"));
    return open;
}

QMap<QString, NumberBox> numberBoxes()
{
    // Keys name the window class and the box. The lambdas bind a field getter, a countBox flag or
    // a column to the shared save helpers.
    QMap<QString, NumberBox> boxes;
    // The five TForm7 boxes share this table and prepare, and all of them set emptyMeansZero.
    const QStringList items = {QStringLiteral("cmn_inventory_items.inventory_items")};
    boxes.insert(QStringLiteral("TForm7 massa"),
                 {items, [] { Fixture::msm(); },
                  [](const QString &t) {
                      return saveItemCard([](Ui::TForm7 *e) -> QLineEdit * { return e->Edit2; }, t);
                  },
                  true});
    boxes.insert(QStringLiteral("TForm7 width"),
                 {items, [] { Fixture::msm(); },
                  [](const QString &t) {
                      return saveItemCard([](Ui::TForm7 *e) -> QLineEdit * { return e->Edit3; }, t);
                  },
                  true});
    boxes.insert(QStringLiteral("TForm7 thickness"),
                 {items, [] { Fixture::msm(); },
                  [](const QString &t) {
                      return saveItemCard([](Ui::TForm7 *e) -> QLineEdit * { return e->Edit4; }, t);
                  },
                  true});
    boxes.insert(QStringLiteral("TForm7 paint use"),
                 {items, [] { Fixture::msm(); },
                  [](const QString &t) {
                      return saveItemCard([](Ui::TForm7 *e) -> QLineEdit * { return e->Edit5; }, t);
                  },
                  true});
    boxes.insert(QStringLiteral("TForm7 mass kg"),
                 {items, [] { Fixture::msm(); },
                  [](const QString &t) {
                      return saveItemCard([](Ui::TForm7 *e) -> QLineEdit * { return e->Edit6; }, t);
                  },
                  true});
    // The operation price also takes an empty box as 0.
    boxes.insert(
        QStringLiteral("TForm10 price"),
        {{QStringLiteral("mnf_operation.operation")}, prepareOperationCard, saveOperationCard, true});
    // A request line save is checked against both app_spec and app_spec_ship.
    const QStringList request = {QStringLiteral("mnf_app.app_spec"), QStringLiteral("mnf_app.app_spec_ship")};
    boxes.insert(QStringLiteral("TForm44 quantity"),
                 {request, Fixture::loadDemo, [](const QString &t) { return saveRequestLine(true, t); }});
    boxes.insert(QStringLiteral("TForm44 price"),
                 {request, Fixture::loadDemo, [](const QString &t) { return saveRequestLine(false, t); }});
    const QStringList receipt = {QStringLiteral("stk_stocks.spec_in")};
    boxes.insert(QStringLiteral("TForm40 quantity"),
                 {receipt, prepareReceiptLine, [](const QString &t) { return saveReceiptLine(true, t); }});
    boxes.insert(QStringLiteral("TForm40 price"),
                 {receipt, prepareReceiptLine, [](const QString &t) { return saveReceiptLine(false, t); }});
    const QStringList purchase = {QStringLiteral("stk_purchase.purchase_doc"),
                                  QStringLiteral("stk_purchase.purchase_spec")};
    boxes.insert(QStringLiteral("TForm63 quantity"),
                 {purchase, preparePurchase, [](const QString &t) { return savePurchaseLine(true, t); }});
    boxes.insert(QStringLiteral("TForm63 price"),
                 {purchase, preparePurchase, [](const QString &t) { return savePurchaseLine(false, t); }});
    // The TForm66 cases edit the line that preparePurchase made, through columns 1 and 3.
    boxes.insert(QStringLiteral("TForm66 quantity"),
                 {purchase, preparePurchase, [](const QString &t) { return savePurchaseCell(1, t); }});
    boxes.insert(QStringLiteral("TForm66 price"),
                 {purchase, preparePurchase, [](const QString &t) { return savePurchaseCell(3, t); }});
    boxes.insert(QStringLiteral("TForm77 hours"),
                 {{QStringLiteral("accounts_dep.fatigue"), QStringLiteral("accounts_dep.h_tabel")},
                  prepareHours,
                  saveHours});
    boxes.insert(QStringLiteral("TForm71 quantity"),
                 {{QStringLiteral("stk_stocks.spec_out"), QStringLiteral("stk_stocks.stock"),
                   QStringLiteral("mnf_app.app_spec")},
                  prepareShipping,
                  saveShipmentQuantity});
    // The three shift-record boxes check four tables, and only hours sets emptyMeansZero.
    const QStringList shift = {QStringLiteral("accounts_dep.smena"), QStringLiteral("accounts_dep.h_tabel"),
                               QStringLiteral("mnf_app.app_spec"), QStringLiteral("stk_stocks.stock")};
    boxes.insert(QStringLiteral("TForm11 pieces"),
                 {shift, Windows::Shop::load, [](const QString &t) {
                      return saveShiftRecord([](Ui::TForm11 *u) -> QLineEdit * { return u->Edit3; }, t);
                  }});
    boxes.insert(QStringLiteral("TForm11 hours"),
                 {shift, Windows::Shop::load,
                  [](const QString &t) {
                      return saveShiftRecord([](Ui::TForm11 *u) -> QLineEdit * { return u->Edit6; }, t);
                  },
                  true});
    boxes.insert(QStringLiteral("TForm11 rejects"),
                 {shift, Windows::Shop::load, [](const QString &t) {
                      return saveShiftRecord([](Ui::TForm11 *u) -> QLineEdit * { return u->Edit4; }, t);
                  }});
    boxes.insert(QStringLiteral("TForm24 use"),
                 {{QStringLiteral("accounts_dep.smena_gds_use"), QStringLiteral("stk_stocks.stock")},
                  prepareMaterialUse,
                  saveMaterialUse});
    boxes.insert(QStringLiteral("TForm72 quantity"),
                 {{QStringLiteral("mnf_app.app_spec"), QStringLiteral("stk_stocks.spec_out"),
                   QStringLiteral("stk_stocks.stock")},
                  prepareRelease,
                  saveRelease});
    boxes.insert(QStringLiteral("TForm73 quantity"),
                 {{QStringLiteral("stk_stocks.stock"), QStringLiteral("stk_stocks.stk_move")},
                  prepareTransfer,
                  saveTransfer});
    return boxes;
}

// The messages of a refused number: the box's own words, never the server's.
bool clearNumberMessage(const QString &message)
{
    // Matched by prefix, so a message that goes on past these words still counts.
    static const QStringList starts = {
        QStringLiteral("Неверное число"),
        QStringLiteral("Все поля должны быть заполнены"),
        QStringLiteral("Поле «"),
        QStringLiteral("Количество должно быть больше нуля"),
        QStringLiteral("Цена должна быть больше нуля"),
        QStringLiteral("Цена не может быть 0"),
        QStringLiteral("Нужно завести количество"),
        QStringLiteral("Неверное кол-во"),
        QStringLiteral("Кол-во должно быть больше нуля"),
        QStringLiteral("Время должно быть"),
        QStringLiteral("Брак должен быть"),
        QStringLiteral("Укажите количество для перемещения больше нуля"),
        QStringLiteral("Расход ТМЦ не может быть 0"),
    };
    // A text that starts with none of these fails the test and is printed.
    for (const QString &s : starts)
        if (message.startsWith(s))
            return true;
    return false;
}

} // namespace

// Four data-driven tests. Each row sets up its own rows, takes snapshots of the tables it may
// touch, drives the windows and then checks the messages shown and the rows written.
class TestInputSweep final : public CheckedWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void hostileTextIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("typed");
        // One row per card and hostile text, named like "TForm31 apostrophe": 10 cards by 11 texts
        // make 110 rows.
        for (const QString &card : textCards().keys())
            for (const auto &[name, typed] : hostileTexts())
                QTest::addRow("%s %s", qPrintable(card), name) << card << typed;
    }

    void hostileTextIsStoredAsTyped()
    {
        QFETCH(QString, card);
        QFETCH(QString, typed);
        // value() copies the entry out of a freshly built map. prepare runs before the snapshot,
        // so the rows it makes count as old.
        const TextCard c = textCards().value(card);
        c.prepare();
        const auto before = std::make_unique<Snapshot>(c.table);
        const QList<QLineEdit *> boxes = c.add(typed);
        // A failure inside a modal handler returns only from that lambda, so the test stops here
        // if any was recorded.
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(boxes.size(), c.columns.size());
        const QStringList shown = boxTexts();
        QStringList held;
        for (QLineEdit *box : boxes) {
            // held keeps each box's text in column order, to be compared with the stored values.
            held << box->text();
            // What the box holds is what was typed, or its start when the column is shorter.
            const QString expected = box->maxLength() < typed.size() ? typed.left(box->maxLength()) : typed;
            // Example: "100% сталь" leaves 100 in TForm39's box, "300 digits" is cut to its
            // maxLength, and texts without digits leave it empty.
            if (card == QLatin1String("TForm39")) {
                // Document numbers take digits only.
                QString digits;
                for (const QChar ch : typed)
                    if (ch.isDigit())
                        digits += ch;
                QCOMPARE(box->text(), digits.left(box->maxLength()));
            } else {
                // Example: with a maxLength of 254, "emoji at the cut" (261 units) leaves the 253
                // letters and a high surrogate.
                QCOMPARE(box->text(), expected);
            }
        }
        // Holds whether or not the save was refused: no row from before may change or disappear.
        QCOMPARE(before->oldRows(), before->rows); // no other row changed
        if (!shown.isEmpty()) {
            // Only a text too long for the row as a whole may be refused, with the card's message.
            QVERIFY2(typed.size() > 254, qPrintable(shown.join('\n')));
            // Exactly one message, and it must appear in the card's refusals. A card with no
            // refusals listed fails on any message.
            QCOMPARE(shown.size(), 1);
            QVERIFY2(c.refusals.contains(shown[0]), qPrintable(shown[0]));
            // A refused save must add no row.
            QCOMPARE(before->newCount(), 0);
            return;
        }
        // Otherwise exactly one row is new, so added() reads that row.
        QCOMPARE(before->newCount(), 1);
        for (int i = 0; i < c.columns.size(); ++i) {
            const QString stored = before->added(c.columns[i]);
            // Stored as held, but for half an emoji the length may have cut off.
            const QString want = held[i].isEmpty() && card == QLatin1String("TForm39")
                                     ? QStringLiteral("0")
                                     : wholeCharacters(held[i]);
            // Example: "O'Brien" typed into TForm39 leaves the box empty, and "0" is expected.
            // "emoji at the cut" expects the 253 letters without the dangling half.
            QCOMPARE(stored, want);
        }
    }

    void hostileChosenNameIsNoText_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        // 3 header cards by 11 texts make 33 rows.
        for (const QString &card : headerCards().keys())
            for (const auto &[label, name] : hostileTexts())
                QTest::addRow("%s %s", qPrintable(card), label) << card << name;
    }

    // A contractor and a worker with hostile names, chosen into a header card: the card saves
    // their ids whatever the names hold.
    void hostileChosenNameIsNoText()
    {
        QFETCH(QString, card);
        QFETCH(QString, name);
        // The demo data is loaded first, because the worker copies its staffpos, department and
        // role from the person with id 12.
        Fixture::loadDemo();
        // Names are cut to 254 units before they are inserted, so the longer texts are stored only
        // in part.
        const QString stored = name.left(254);
        const int contractor =
            Fixture::scalar(QStringLiteral("insert into cmn_contractor.jur_person(s_caption, "
                                           "s_full_caption) values (%1, %1) returning id")
                                .arg(SqlText(stored)))
                .toInt();
        const int worker =
            Fixture::scalar(
                QStringLiteral("insert into cmn_contractor.person(s_caption, id_staffpos, id_department, "
                               "id_role, b_employee) select %1, id_staffpos, id_department, id_role, "
                               "true from cmn_contractor.person where id=12 returning id")
                    .arg(SqlText(stored)))
                .toInt();
        const HeaderCard c = headerCards().value(card);
        // The snapshot is taken after both inserts, and only c.table is checked.
        const Snapshot before(c.table);
        // Nesting: the menu shows the register, c.add opens the card, and inside the card each
        // chooser's handler is registered before the click that opens it.
        Platform::Testing::onModal(QString::fromLatin1(c.registerClass), [&](QDialog *) {
            Platform::Testing::onModal(QString::fromLatin1(c.cardClass), [&](QDialog *) {
                Platform::Testing::onModal(QStringLiteral("TForm34"), [&](QDialog *) {
                    QVERIFY(DataModule6->jur_person->locate(QStringLiteral("id"), contractor));
                    Form34->ui()->Button2->click();
                });
                c.chooseContractor();
                Platform::Testing::onModal(QStringLiteral("TForm5"), [&](QDialog *) {
                    QVERIFY(DataModule6->workers->locate(QStringLiteral("id"), worker));
                    Form5->ui()->Button2->click();
                });
                c.chooseWorker();
                c.save();
                // The card must have closed on save.
                QVERIFY(!c.card()->isVisible());
            });
            c.add();
        });
        Form1->item(QString::fromLatin1(c.menu))->trigger();
        // No message may show, whatever the names hold.
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(before.oldRows(), before.rows);
        QCOMPARE(before.newCount(), 1);
        // Reads the new row's contractor column and id_person as one text. With ids 31 and 45, the
        // expected text is "31|45".
        QCOMPARE(before.added(c.contractorColumn + QStringLiteral("::int || '|' || id_person::int")),
                 QStringLiteral("%1|%2").arg(contractor).arg(worker));
    }

    void searchIsLiteral_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("typed");
        // 10 lists by 11 texts make 110 rows.
        for (const QString &list : searchLists().keys())
            for (const auto &[name, typed] : hostileTexts())
                QTest::addRow("%s %s", qPrintable(list), name) << list << typed;
    }

    void searchIsLiteral()
    {
        QFETCH(QString, list);
        QFETCH(QString, typed);
        const SearchList l = searchLists().value(list);
        // Three rows are made: the typed text cut to 254 units, then the decoy when % or _ changes
        // the text, then a row with an unrelated caption.
        l.make(typed.left(254));
        if (wildcardDecoy(typed) != typed)
            l.make(wildcardDecoy(typed).left(254));
        l.make(QStringLiteral("Посторонний"));
        bool ran = false;
        Platform::Testing::onModal(QString::fromLatin1(l.listClass), [&](QDialog *) {
            // The box is left empty whatever happens: the list keeps it between showings.
            ran = true;
            l.box()->clear();
            const auto clear = qScopeGuard([&] { l.box()->clear(); });
            // The dataset is scanned right after the box was cleared, so expected is built before
            // any search is typed.
            Dataset *ds = l.dataset();
            QStringList expected;
            // The current record is saved and restored, so the scan leaves the list's position
            // where it was.
            const int rec = ds->recNo();
            for (ds->first(); !ds->eof(); ds->next()) {
                bool hit = false;
                for (const QString &f : l.fields)
                    hit = hit || found(ds->field(f).asString(), typed, l.anywhere);
                if (hit)
                    expected << ds->field(l.fields[0]).asString();
            }
            ds->setRecNo(rec);
            // The box must hold the whole text, including all 300 units. The dataset must then
            // show exactly the expected first-field values, in the same order.
            Fixture::type(l.box(), typed);
            QCOMPARE(l.box()->text(), typed);
            QCOMPARE(Fixture::column(ds, qPrintable(l.fields[0])), expected);
        });
        // A list without a menu item is shown through open().
        if (l.menu)
            Form1->item(QString::fromLatin1(l.menu))->trigger();
        else
            l.open();
        // Fails if the list's window never opened.
        QVERIFY(ran);
        QCOMPARE(boxTexts(), QStringList());
    }

    void badNumberIsRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        // 22 boxes by 8 numbers make 176 rows; the empty cases of boxes with emptyMeansZero are
        // skipped when they run.
        for (const QString &box : numberBoxes().keys())
            for (const auto &[name, pasted] : badNumbers())
                QTest::addRow("%s %s", qPrintable(box), name) << box << pasted;
    }

    void badNumberIsRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        const NumberBox b = numberBoxes().value(box);
        // Skipped before prepare, so nothing is set up for a case that is not run.
        if (pasted.isEmpty() && b.emptyMeansZero)
            QSKIP("an empty box is 0 here");
        b.prepare();
        // One snapshot per table, taken after prepare so the prepared rows count as old.
        QList<std::shared_ptr<Snapshot>> before;
        for (const QString &t : b.tables)
            before << std::make_shared<Snapshot>(t);
        const bool open = b.save(pasted);
        QVERIFY(!QTest::currentTestFailed());
        const QStringList shown = boxTexts();
        // Exactly one message. A second message, or none at all, fails and prints what was shown.
        QVERIFY2(shown.size() == 1, qPrintable(shown.join(QStringLiteral(" | "))));
        QVERIFY2(clearNumberMessage(shown[0]), qPrintable(shown[0]));
        // The window must have stayed open after the refused save.
        QVERIFY2(open, "the window closed");
        // No table may have a changed row or a new one.
        for (const auto &table : before) {
            QCOMPARE(table->oldRows(), table->rows);
            QCOMPARE(table->newCount(), 0);
        }
    }
};

// QTEST_MAIN provides main, which creates the application object and runs every slot above over
// its data rows.
QTEST_MAIN(TestInputSweep)
#include "tst_input_sweep.moc"
