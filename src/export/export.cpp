// App's export handlers.
#include "app/app.h"
#include "app/prompts.h"
#include "export/csv_writer.h"
#include "export/text_export.h"
#include "export/write_all.h"
#include "log/log_entries.h"

#include <QDir>
#include <QSaveFile>

#include <exception>
#include <optional>

namespace {

struct Format {
    const char* name; // as the boxes say it
    const char* filter;
    const char* suffix;
};

constexpr Format csv{"CSV", "CSV (*.csv)", "csv"};
constexpr Format txt{"TXT", "Text (*.txt)", "txt"};

// Writes through a save file, so the target is replaced only by a complete
// file and a failure leaves it as it was. The temporary is gone by the time
// this returns. Gives the failure's text, or nothing on success.
template <class Write> std::optional<QString> save(const QString& path, Write&& write) {
    QSaveFile file(path);
    // Unbuffered: the writers hand over large chunks already.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !write(file) || !file.commit())
        return file.errorString();
    return std::nullopt;
}

template <class Write>
void run_export(Prompts& prompts, const LogEntries& entries, const Format& format, Write&& write) {
    if (entries.empty()) {
        prompts.information(QStringLiteral("Nothing to export"),
                            QStringLiteral("No entries to export yet."));
        return;
    }
    const QString path =
        prompts.save_file(QLatin1String(format.filter), QLatin1String(format.suffix));
    if (path.isEmpty())
        return;
    std::optional<QString> failure;
    try {
        failure = write(path);
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (failure) {
        prompts.error(
            QStringLiteral("Error"),
            QStringLiteral("Failed to export %1:\n%2").arg(QLatin1String(format.name), *failure));
        return;
    }
    prompts.information(QStringLiteral("Exported"),
                        QStringLiteral("Saved %1 to:\n%2").arg(QLatin1String(format.name), path));
}

} // namespace

void App::export_csv() {
    run_export(prompts, *entries, csv, [this](const QString& path) {
        const QString file = QDir::toNativeSeparators(current_file);
        return save(path, [&](QIODevice& device) { return write_csv(device, *entries, file); });
    });
}

void App::export_txt() {
    run_export(prompts, *entries, txt, [this](const QString& path) {
        const QByteArray text = render_text(*entries, QDir::toNativeSeparators(current_file));
        return save(path, [&](QIODevice& device) { return write_all(device, text); });
    });
}
