/*
 * Takes the program from its first stream set-up to its exit code. run creates the QApplication
 * and fills the options, then start works through named steps, so that a failure line on stderr
 * can say which one broke. An unusable data file met while the window is built takes a path of its
 * own: it is reported on stderr and then handed to the callback, which run sets to a message box.
 */
#include "startup/startup.hpp"

#include <iostream>
#include <memory>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

#include "constants/class_constants.hpp"
#include "constants/folder_layout.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "platform/error_text.hpp"
#include "platform/standard_streams.hpp"
#include "utilities/json_store.hpp"
#include "utilities/path_text.hpp"
#include "utilities/text_direction.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {
namespace {

void report_failed_start(const std::string& step, const std::string& problem) {
    std::cerr << "TORVANEKBOT: start-up failed while " << step << ": " << problem << std::endl;
}

}  // namespace

std::filesystem::path private_temp_folder() {
#if defined(Q_OS_WIN)
    QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    // Qt returns an empty string for a location it cannot determine; the user's cache folder then
    // stands in.
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return path_from_qt(folder);
}

// The Arabic says that the file could not be read, then gives the path and the problem, and ends
// by saying that the file was not changed and should be repaired or deleted before starting again.
// Each line is wrapped on its own.
QString unusable_file_text(const json_store_error& error) {
    // The path once, isolated, so a folder of either script reads as it is written.
    return rtl(QStringLiteral("تعذّرت قراءة الملف:")) + QStringLiteral("\n") + rtl(ltr_run(qt_text(error.path()))) +
           QStringLiteral("\n\n") + rtl(page_parts::store_problem_text(error)) + QStringLiteral("\n\n") +
           rtl(QStringLiteral("لم يُغيَّر الملف. أصلحه أو احذفه ثم شغّل البرنامج من جديد."));
}

void show_unusable_file(const json_store_error& error) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("TORVANEKBOT"), unusable_file_text(error), QMessageBox::Ok);
    box.setLayoutDirection(Qt::RightToLeft);
    box.exec();
}

int start(QApplication& app, const startup_options& options) {
    // Declared outside the try so that the handler below can still read which step was under way.
    std::string step = "laying out the folders";
    try {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        install_font_substitutes();
        set_layout(make_folder_layout(options.launcher_dir, options.temp_dir));

        step = "choosing the theme";
        settle_theme();
        // Has to follow settle_theme, or the copies would hold the colours from before the theme
        // was chosen.
        class_constants::class_colours();  // every class copy of the palette is taken now

        step = "building the main window";
        // Declared before the window, so an exception that unwinds this block destroys the window
        // first, as the normal exit does.
        auto root = std::make_unique<QWidget>();
        std::unique_ptr<TorvanekBot> window;
        try {
            window = std::make_unique<TorvanekBot>(root.get());
        } catch (const json_store_error& e) {
            // The root goes before the box: nothing armed on it may fire into the failed window.
            root.reset();
            report_failed_start(step, settings_rules::shown_store_message(e.what()));
            // The callback may be empty; the stderr line above is then the whole report.
            if (options.report_unusable_file) options.report_unusable_file(e);
            return 1;
        }
        if (options.on_shown) options.on_shown(*window);

        step = "running";
        app.exec();
        window.reset();  // before its root
        return 0;
    } catch (const std::exception& e) {
        report_failed_start(step, platform::exception_text(e));
        return 1;
    }
}

int run(int argc, char** argv) {
    // Comes first because both failure reports write to std::cerr.
    platform::ensure_standard_streams();
    try {
        QApplication app(argc, argv);
        startup_options options;
        // applicationDirPath needs the application object, so the options are filled after it
        // exists.
        options.launcher_dir = path_from_qt(QCoreApplication::applicationDirPath());
        options.temp_dir = private_temp_folder();
        options.report_unusable_file = show_unusable_file;
        return start(app, options);
    } catch (const std::exception& e) {
        // start handles its own exceptions, so what arrives here comes from the toolkit or from
        // filling the options.
        report_failed_start("starting the toolkit", platform::exception_text(e));
        return 1;
    }
}

}  // namespace launcher
