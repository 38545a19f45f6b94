/*
 * Replays a run's recorded calls on an in-memory folder and derives from it what a power cut could
 * leave. The replay keeps two views side by side: the names and bytes as the run sees them, and
 * those a sync has made durable. Each call changes the first view, and a sync copies the first
 * view into the second. After each call a cut starts from the durable names, adds some of the
 * pending folder changes, and then picks the bytes of each file that still has a name. Files are
 * tracked by inode, so a rename moves a name without touching data.
 */
#include "tests/support/power_cut.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace testing_support {
namespace {

constexpr std::size_t PAGE = 4096;

// A file as the run made it, and as the disk surely holds it.
struct File {
    // Both strings are equal right after a sync. Writes and truncations change only the second,
    // and the two sets of notes below tell what a cut may undo.
    std::string durable;
    std::string now;
    std::set<std::size_t> dirty_pages;     // written since the last sync
    std::vector<std::size_t> sizes_since;  // the sizes it had since the last sync
};

using Names = std::map<std::string, uint64_t>;

void apply_folder_call(const FileCall& call, Names& names) {
    switch (call.kind) {
        case FileCall::CREATE:
            names[call.name] = call.file;
            break;
        case FileCall::RENAME:
            // A rename whose source is absent does nothing. That happens when a cut under
            // POSIX_MINIMUM drops the creation of a file but keeps its later rename.
            if (auto from = names.find(call.name); from != names.end()) {
                // The inode is copied out first, because erasing the entry invalidates the
                // iterator. An existing target name is simply pointed at the renamed file.
                const uint64_t file = from->second;
                names.erase(from);
                names[call.to] = file;
            }
            break;
        case FileCall::UNLINK:
            names.erase(call.name);
            break;
        default:
            break;
    }
}

bool folder_call(const FileCall& call) {
    return call.kind == FileCall::CREATE || call.kind == FileCall::RENAME ||
           call.kind == FileCall::UNLINK;
}

// The run's model of the folder, call by call.
class Replay {
  public:
    Replay(const FolderBytes& before, const std::map<std::string, uint64_t>& inodes) {
        for (const auto& [name, bytes] : before) {
            const auto inode = inodes.find(name);
            // A file without a known inode could not be matched to any call, so it is left out of
            // the model and of the states built from it.
            if (inode == inodes.end())
                continue;
            files_[inode->second] = {bytes, bytes, {}, {}};
            durable_names_[name] = inode->second;
        }
        names_ = durable_names_;
    }

    void apply(const FileCall& call) {
        if (folder_call(call)) {
            // The entry must exist before a name points to it, as the lookups by inode in the cut
            // throw for an unknown one. It starts with empty durable bytes, so the name can
            // survive a cut with no data behind it. An UNLINK keeps the entry, since a durable
            // name may still lead to it.
            if (call.kind == FileCall::CREATE)
                files_[call.file] = {};
            apply_folder_call(call, names_);
            pending_.push_back(call);
            return;
        }
        // Only a sync of the folder makes names durable. A synced file whose creation is still
        // pending can therefore vanish in a cut, name and all.
        if (call.kind == FileCall::SYNC_FOLDER) {
            durable_names_ = names_;
            pending_.clear();
            return;
        }
        File& file = files_[call.file];
        if (call.kind == FileCall::SYNC) {
            file.durable = file.now;
            file.dirty_pages.clear();
            file.sizes_since.clear();
            return;
        }
        if (call.kind == FileCall::WRITE) {
            const auto at = static_cast<std::size_t>(call.at);
            // A write past the end fills the gap with zeros: 10 bytes at offset 100 of a 50-byte
            // file leave 50 zeros between.
            if (file.now.size() < at + call.bytes.size())
                file.now.resize(at + call.bytes.size(), '\0');
            file.now.replace(at, call.bytes.size(), call.bytes);
            // Every page the write touches is marked: 10 bytes at offset 4090 end at 4100 and mark
            // pages 0 and 1.
            for (std::size_t page = at / PAGE; page * PAGE < at + call.bytes.size(); ++page)
                file.dirty_pages.insert(page);
        } else {
            file.now.resize(static_cast<std::size_t>(call.at), '\0');
        }
        file.sizes_since.push_back(file.now.size());
    }

    FolderBytes all_on_disk() const {
        FolderBytes folder;
        for (const auto& [name, inode] : names_) folder[name] = files_.at(inode).now;
        return folder;
    }

    // One state a cut now may leave: with fixed 1 everything the run did is
    // on the disk, with 2 only what was synced, with 0 the choices are drawn.
    FolderBytes cut(PowerModel model, std::mt19937& random, int fixed, std::string& how) const {
        Names names = durable_names_;
        std::size_t kept = 0;
        if (model == PowerModel::ORDERED) {
            // A prefix keeps the order of the folder changes: with 3 pending, 0 to 3 of them
            // survive, and the third never without the first two.
            const std::size_t prefix = fixed == 1   ? pending_.size()
                                       : fixed == 2 ? 0
                                                    : std::uniform_int_distribution<std::size_t>(
                                                          0, pending_.size())(random);
            for (std::size_t i = 0; i < prefix; ++i) apply_folder_call(pending_[i], names);
            kept = prefix;
        } else {
            // Each pending change is kept or dropped on its own, but those kept are applied in
            // their original order. The count includes a kept change that no longer has any
            // effect.
            for (const FileCall& call : pending_) {
                if (fixed == 1 || (fixed == 0 && random() % 2 == 0)) {
                    apply_folder_call(call, names);
                    ++kept;
                }
            }
        }
        how = std::to_string(kept) + " of " + std::to_string(pending_.size()) +
              " folder changes kept";
        FolderBytes folder;
        for (const auto& [name, inode] : names) {
            const File& file = files_.at(inode);
            folder[name] = fixed == 1   ? file.now
                           : fixed == 2 ? file.durable
                                        : data_after(file, random, how, name);
        }
        return folder;
    }

  private:
    // The data of a file after a cut: its unsynced pages each kept or lost,
    // or the file cut at a size it had since its last sync.
    static std::string data_after(const File& file, std::mt19937& random, std::string& how,
                                  const std::string& name) {
        // Nothing has changed since the last sync, so both copies are equal and no random number
        // is drawn.
        if (file.dirty_pages.empty() && file.sizes_since.empty())
            return file.now;
        std::string data = file.now;
        for (std::size_t page : file.dirty_pages) {
            if (random() % 2 == 0)
                continue;
            const std::size_t at = page * PAGE;
            // A page written and then truncated away has nothing left to lose.
            if (at >= data.size())
                continue;
            const std::size_t length = std::min(PAGE, data.size() - at);
            // A lost page goes back to its durable bytes, or to zeros where the durable file did
            // not reach. With 4096 durable bytes and 6000 now, losing page 1 zeroes the last 1904
            // bytes and leaves the length at 6000.
            std::string old = at < file.durable.size() ? file.durable.substr(at, length) : "";
            old.resize(length, '\0');
            data.replace(at, length, old);
        }
        // About one time in three the length is drawn too, from the sizes since the sync and the
        // durable size. A larger size than the current one is filled with zeros.
        if (!file.sizes_since.empty() && random() % 3 == 0) {
            std::vector<std::size_t> sizes = file.sizes_since;
            sizes.push_back(file.durable.size());
            data.resize(sizes[random() % sizes.size()], '\0');
        }
        how += "; " + name + " " + std::to_string(data.size()) + " bytes";
        return data;
    }

    std::map<uint64_t, File> files_;
    Names names_;
    Names durable_names_;
    std::vector<FileCall> pending_;  // folder changes since the folder's last sync
};

}  // namespace

std::map<std::string, uint64_t> inodes_now() {
    std::map<std::string, uint64_t> inodes;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        struct stat info {};
        // lstat gives a symbolic link's own inode rather than its target's. An entry that cannot
        // be read is left out.
        if (lstat(entry.path().c_str(), &info) == 0)
            inodes[entry.path().filename().string()] = info.st_ino;
    }
    return inodes;
}

void for_each_cut_state(const FolderBytes& before, const std::map<std::string, uint64_t>& inodes,
                        const std::vector<FileCall>& calls, PowerModel model, int states_per_cut,
                        std::mt19937& random,
                        const std::function<void(const FolderBytes&, const std::string&)>& state) {
    Replay replay(before, inodes);
    std::size_t drawn = 0;
    for (std::size_t n = 0; n < calls.size(); ++n) {
        replay.apply(calls[n]);
        // A write of data alone changes what a cut leaves less than a call
        // that changes the folder, a length or what is durable.
        const int states = calls[n].kind == FileCall::WRITE ? 1 : states_per_cut;
        for (int i = 0; i < states; ++i) {
            std::string how;
            // The counter runs on across cut points, so kinds go 1, 2, 0, 1 and so on. Restarting
            // it at each call would give every plain write, which gets a single state, the same
            // kind.
            const int kind = static_cast<int>(++drawn % 3);
            const FolderBytes folder = replay.cut(model, random, kind, how);
            state(folder, "cut after call " + std::to_string(n + 1) + " of " +
                              std::to_string(calls.size()) + ": " + how);
        }
    }
}

FolderBytes folder_before(const FolderBytes& before, const std::map<std::string, uint64_t>& inodes,
                          const std::vector<FileCall>& calls,
                          const std::function<bool(const FileCall&)>& stop) {
    Replay replay(before, inodes);
    for (const FileCall& call : calls) {
        // The test comes before the call is applied, so the stopping call leaves no trace; if none
        // stops, the whole run is replayed.
        if (stop(call))
            break;
        replay.apply(call);
    }
    return replay.all_on_disk();
}

}  // namespace testing_support
