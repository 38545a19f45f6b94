/*
 * Turns the paths a program writes into icons, kept by number. A path is split at both kinds of
 * separator and followed one step at a time through the folders, with a fallback to names that
 * differ in case. IconList::set tries the program's own path, then the installed data folder, then
 * the built-in resources, and stores the first icon that can be read. Failures travel as empty
 * paths and null icons, not as exceptions.
 */
#include "runtime/ui/lists/icon_list.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "runtime/core/program_folders.h"

namespace rt::ui {

namespace {

// The characters pass through unsigned char because std::tolower is undefined for negative values,
// which bytes above 127 can be.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Empty steps are dropped, so "a\\b//c" gives a, b and c. A leading separator leaves no trace in
// the parts, so callers ask is_absolute about the original path.
std::vector<std::string> split_path(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The entry of a folder named like `name`: the exact name when it exists,
// else the first entry (in name order, so the choice does not depend on the
// file system) equal to it without regard to case. Empty when none.
std::filesystem::path find_in_folder(const std::filesystem::path& folder, const std::string& name) {
    // The error code overloads turn a folder that is absent or cannot be read into "no match"
    // instead of an exception.
    std::error_code ec;
    if (std::filesystem::exists(folder / name, ec))
        return folder / name;
    std::vector<std::string> matches;
    const std::string wanted = lower(name);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (lower(entry) == wanted)
            matches.push_back(entry);
    }
    if (matches.empty())
        return {};
    // The comparison is by byte value, so of "Oscar.ico" and "OSCAR.ICO" the second is chosen.
    return folder / *std::min_element(matches.begin(), matches.end());
}

// The icon of a readable image file; null when it cannot be read.
QIcon icon_from_file(const QString& file) {
    QImageReader reader(file);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The same picture when the row is selected: the style's tinted
    // variant would hide the icon's own colours.
    QPixmap picture = QPixmap::fromImage(image);
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(picture, QIcon::Selected);
    return icon;
}

bool is_absolute(std::string_view program_path) {
    return !program_path.empty() && (program_path.front() == '\\' || program_path.front() == '/');
}

// The regular file the parts name from the folder `here`; empty when none.
std::filesystem::path find_below(std::filesystem::path here,
                                 const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        // These steps are not names to be matched in a listing; they are appended as they stand
        // and resolved by the file system.
        if (part == "." || part == "..") {
            here /= part;
            continue;
        }
        here = find_in_folder(here, part);
        if (here.empty())
            return {};
    }
    // The last part may have matched a folder, which is no answer for a file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(here, ec))
        return {};
    return here;
}

}  // namespace

std::filesystem::path find_program_file(std::string_view program_path) {
    std::vector<std::string> parts = split_path(program_path);
    if (parts.empty())
        return {};
    std::error_code ec;
    std::filesystem::path here =
        is_absolute(program_path) ? std::filesystem::path("/") : std::filesystem::current_path(ec);
    if (ec)
        return {};
    return find_below(here, parts);
}

std::filesystem::path find_installed_file(std::string_view program_path,
                                          const std::filesystem::path& folder) {
    std::vector<std::string> parts = split_path(program_path);
    // The first real name in the path; parts.end() when the path is empty or made of dot steps
    // alone, in which case there is nothing to look for below the folder.
    auto first = std::find_if(parts.begin(), parts.end(),
                              [](const std::string& part) { return part != "." && part != ".."; });
    if (folder.empty() || is_absolute(program_path) || first == parts.end())
        return {};
    return find_below(folder, std::vector<std::string>(first, parts.end()));
}

QIcon builtin_icon(std::string_view program_path) {
    std::vector<std::string> parts = split_path(program_path);
    if (parts.empty())
        return {};
    // Only the last extension is cut: "disk.old.ico" is compared as "disk.old".
    const QString wanted = QFileInfo(QString::fromStdString(parts.back())).completeBaseName();
    QDir icons(QStringLiteral(":/icons"));
    // Several resources can share a base name under different extensions. They are tried in name
    // order, and one that cannot be read gives way to the next.
    for (const QFileInfo& entry : icons.entryInfoList(QDir::Files, QDir::Name)) {
        if (entry.completeBaseName().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        QIcon icon = icon_from_file(entry.filePath());
        if (!icon.isNull())
            return icon;
    }
    return {};
}

void IconList::set(int n, std::string_view program_path) {
    if (n < 1)
        return;
    auto icon_at = [](const std::filesystem::path& file) {
        return file.empty() ? QIcon() : icon_from_file(QString::fromStdString(file.string()));
    };
    QIcon icon = icon_at(find_program_file(program_path));
    if (icon.isNull())
        icon = icon_at(find_installed_file(program_path, installed_data_folder()));
    if (icon.isNull())
        icon = builtin_icon(program_path);
    // Stored even when null, so a path that yields no picture clears what the entry held before.
    icons_[n] = icon;
}

QIcon IconList::icon(int n) const {
    // A lookup with find leaves the map unchanged for numbers that were never set.
    auto it = icons_.find(n);
    return it == icons_.end() ? QIcon() : it->second;
}

}  // namespace rt::ui
