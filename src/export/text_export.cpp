#include "export/text_export.h"

#include "export/utf8.h"
#include "log/log_entries.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr qsizetype line_end_size = sizeof text_line_end - 1;
constexpr qsizetype number_max_size = 20;
// A first guess at the size of an entry's line; more is made when needed.
constexpr qsizetype typical_line_size = 64;

char* put(char* out, const char* text, qsizetype size) {
    std::memcpy(out, text, static_cast<std::size_t>(size));
    return out + size;
}

// A long log's text runs to tens of megabytes of fresh memory; first touching
// it page by page can cost more than building the text, so ask for huge pages.
void prefer_huge_pages([[maybe_unused]] char* data, [[maybe_unused]] qsizetype size) {
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t page = 4096;
    constexpr qsizetype worth_it = qsizetype(8) << 20;
    if (size < worth_it)
        return;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t last =
        (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(page - 1);
    // Only a hint: where it is refused, pages come one at a time as before.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace

QByteArray render_text(const LogEntries& entries, QStringView file) {
    static constexpr char title[] = "Corvane Export";
    static constexpr char source[] = "Source file: ";

    // Grown in place as needed (a large block is remapped, not copied), so
    // that the entries are read only once.
    QByteArray text;
    qsizetype used = 0;
    const auto room = [&](qsizetype size) {
        if (text.size() - used >= size)
            return;
        text.resize(std::max(used + size, text.size() * 2));
        prefer_huge_pages(text.data(), text.size());
    };
    room(qsizetype(entries.size()) * typical_line_size + qsizetype(sizeof title) +
         qsizetype(sizeof source) + utf8_max_size(file.size()) + 3 * line_end_size);

    char* out = text.data();
    out = put(out, title, sizeof title - 1);
    out = put(out, text_line_end, line_end_size);
    out = put(out, source, sizeof source - 1);
    out = write_utf8(out, file);
    out = put(out, text_line_end, line_end_size);
    std::size_t number = 0;
    for (const LogEntry& entry : entries) {
        used = out - text.constData();
        room(line_end_size + number_max_size + 2 + utf8_max_size(entry.timestamp.size()) + 2 +
             utf8_max_size(entry.tag.size()) + 2 + utf8_max_size(entry.note.size()));
        out = text.data() + used;
        out = put(out, text_line_end, line_end_size);
        out = std::to_chars(out, out + number_max_size, ++number).ptr;
        out = put(out, ". ", 2);
        out = write_utf8(out, entry.timestamp);
        out = put(out, "  ", 2);
        out = write_utf8(out, entry.tag);
        out = put(out, "  ", 2);
        out = write_utf8(out, entry.note);
    }
    text.truncate(out - text.constData());
    return text;
}
