/*
 * Starts the program: it answers --help and --version before anything else, then makes the Qt
 * application with a Russian locale and Qt's own translations, applies the saved style and creates
 * every window once. It then hands the command-line arguments to the login window and runs the
 * event loop. Exceptions escaping the loop are shown through Platform instead of ending the
 * process, and both return paths give 0.
 */
#include "app/Startup.h"

#include "app/CommandLine.h"
#include "app/StyleFile.h"
#include "app/Unit1.h"
#include "app/Unit23.h"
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
#include "data/DbError.h"
#include "print/GridExport.h"
#include "purchasing/Unit59.h"
#include "purchasing/Unit60.h"
#include "purchasing/Unit61.h"
#include "purchasing/Unit62.h"
#include "purchasing/Unit63.h"
#include "purchasing/Unit65.h"
#include "purchasing/Unit66.h"
#include "reports/Unit15.h"
#include "reports/Unit16.h"
#include "reports/Unit17.h"
#include "reports/Unit18.h"
#include "reports/Unit20.h"
#include "reports/Unit21.h"
#include "reports/Unit25.h"
#include "requests/Unit41.h"
#include "requests/Unit42.h"
#include "requests/Unit43.h"
#include "requests/Unit44.h"
#include "requests/Unit46.h"
#include "requests/Unit47.h"
#include "requests/Unit48.h"
#include "shipping/Unit67.h"
#include "shipping/Unit68.h"
#include "shipping/Unit69.h"
#include "shipping/Unit70.h"
#include "shipping/Unit71.h"
#include "shopfloor/Unit11.h"
#include "shopfloor/Unit19.h"
#include "shopfloor/Unit24.h"
#include "shopfloor/Unit45.h"
#include "shopfloor/Unit76.h"
#include "shopfloor/Unit77.h"
#include "shopfloor/Unit78.h"
#include "technology/Unit10.h"
#include "technology/Unit33.h"
#include "technology/Unit4.h"
#include "ui/Platform.h"
#include "ui/Styles.h"
#include "warehouse/Unit36.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit38.h"
#include "warehouse/Unit39.h"
#include "warehouse/Unit40.h"
#include "warehouse/Unit50.h"
#include "warehouse/Unit51.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit54.h"
#include "warehouse/Unit72.h"
#include "warehouse/Unit73.h"
#include "warehouse/Unit74.h"
#include "warehouse/Unit79.h"
#include "warehouse/Unit80.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Creates a window only while its pointer is still null, so a window already made elsewhere, as
// the main window's constructor makes the login window, is kept rather than made a second time.
template <class T> void create(T *&reference)
{
    if (!reference)
        reference = new T;
}

void loadTranslations(QApplication &app)
{
    // Qt's own texts (standard buttons "Да", "Нет", ...) in Russian.
    auto *qt = new QTranslator(&app);
    // The translator is parented to the application, so it lives as long as the application does;
    // when the Russian qtbase file is not found in Qt's translation path, nothing is installed and
    // Qt's texts stay as they are.
    if (qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

} // namespace

void createWindows()
{
    // Every grid's "Экспорт в Excel" writes through the print layer.
    Reports::installGridExport();
    // The order is the program's; a window joins it in its place when its unit lands.
    create(Form1);
    create(Form2);
    create(Form3);
    create(Form4);
    create(Form5);
    create(Form7);
    create(Form8);
    create(Form9);
    create(Form10);
    create(Form11);
    create(Form18);
    create(Form19);
    create(Form14);
    create(Form24);
    create(Form26);
    create(Form27);
    create(Form28);
    create(Form29);
    create(Form30);
    create(Form31);
    create(Form32);
    create(Form33);
    create(Form34);
    create(Form35);
    create(Form36);
    create(Form37);
    create(Form38);
    create(Form39);
    create(Form40);
    create(Form41);
    create(Form42);
    create(Form43);
    create(Form44);
    create(Form45);
    create(Form46);
    create(Form47);
    create(Form48);
    create(Form50);
    create(Form51);
    create(Form303);
    create(Form53);
    create(Form54);
    create(Form58);
    create(Form59);
    create(Form60);
    create(Form61);
    create(Form62);
    create(Form63);
    create(Form65);
    create(Form66);
    create(Form67);
    create(Form68);
    create(Form69);
    create(Form70);
    create(Form71);
    create(Form72);
    create(Form73);
    create(Form74);
    create(Form76);
    create(Form77);
    create(Form78);
    create(Form79);
    create(Form80);
    create(Form15);
    create(Form16);
    create(Form17);
    create(Form20);
    create(Form21);
    create(Form25);
}

void applyStartupStyle()
{
    // A style name that Styles::apply rejects is reported and replaced by "Windows" for this run.
    const QString style = StyleFile::readOrCreate();
    if (!Styles::apply(style)) {
        Platform::showError(QStringLiteral("Стиль \"%1\" не найден").arg(style));
        Styles::apply(QStringLiteral("Windows"));
    }
}

int runProgram(int argc, char **argv)
{
    // Runs before QApplication exists, so --help and --version print without a display; it builds
    // its own QCoreApplication only when it answers.
    if (CommandLine::answered(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zemra-erp"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZEMRA.ERP"));
    // Lets the desktop match the windows with the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zemra-erp"));
    // Set before any window is built, so every widget and number format made later takes the
    // Russian default.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    loadTranslations(app);
    try {
        applyStartupStyle();
        createWindows();
        // The program name is dropped so Form23 sees only the positional arguments: none, a data
        // source, or a server and a database. Form23 exists here because Form1's constructor made
        // it.
        QStringList args = QApplication::arguments();
        args.removeFirst();
        Form23->Arguments = args;
        Platform::showMain(Form23);
        // Blocks until the event loop ends; the login window and the main window both run inside
        // it.
        app.exec();
    } catch (const DbError &e) {
        Platform::showException(e.text());
    } catch (const std::exception &e) {
        Platform::showException(QString::fromUtf8(e.what()));
    } catch (...) {
        Platform::showException(QString());
    }
    return 0;
}
