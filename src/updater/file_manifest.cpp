/*
 * Keeps the updater's list of files, each with hash, size and name, and reads and writes it as
 * text. Entries form a linked list that fixes the order in the saved file, and a map beside it
 * finds them by name. The manifest owns its entries, so code that deletes one must take it out of
 * both structures. parse_manifest_line() and save_file() share the line format and have to change
 * together. A separate check decides which names the updater may manage at all.
 */
#include "updater/file_manifest.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "config/replacement_file.h"
#include "core/confined_name.h"
#include "core/files.h"
#include "core/notify.h"
#include "core/string_buffer.h"
#include "core/words.h"

namespace {

const char* skip_blanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

bool word_end(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reports the problem and then the offending line, and returns -1 so that a caller can pass the
// result straight on.
int32_t syntax_error(const char* source, const char* error, const char* line) {
    kest_string_buffer message;
    message.append("Syntax error in ").append(source).append(error);
    library_code_notify(message.text(), KEST_NOTIFY_FERR, KEST_AREA_UPDATER);
    library_code_notify(line, KEST_NOTIFY_FERR, KEST_AREA_UPDATER);
    return -1;
}

// Decimal size 0..INT32_MAX at the start of text (trailing characters of the
// word are ignored, as atoi would).
bool parse_size(const char* text, int32_t* out) {
    const char* p = text;
    if (*p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Testing after each digit keeps value far below the 64-bit limit however long the number
        // is. "2147483647" is accepted and "2147483648" refused; "-5" already failed at its first
        // character.
        if (value > INT32_MAX) return false;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

const char* const manifest_header =
    "# This is an automatically generated file - do not modify\n"
    "# It contains a list of the files currently managed by the\n"
    "# updater.  Changing or deleting it may cause your next\n"
    "# update to download far more things than it needs.\n"
    "\n";

}  // namespace

// Returns 1 for an entry, 0 for an empty line or a comment, and -1 for a syntax error.
int32_t parse_manifest_line(const char* source, const char* line, mzu_file_entry* entry) {
    const char* p = skip_blanks(line);
    if (*p == 0 || *p == '#') return 0;
    // Only the first ten characters are checked, and they must be lower-case hex digits. A shorter
    // line fails at its terminating zero, so the loop does not read past it.
    for (int i = 0; i < 10; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'a' && p[i] <= 'f')))
            return syntax_error(source, " - bad or missing hash field for line:", line);
    const char* hash_end = p;
    while (!word_end(*hash_end)) ++hash_end;
    const char* size_word = next_arg(p);
    int32_t size = 0;
    if (!size_word || !parse_size(size_word, &size))
        return syntax_error(source, " - bad or missing file size for line:", line);
    const char* name = next_arg(size_word);
    if (!name || !*name) return syntax_error(source, " - missing file name for line:", line);
    // The entry is filled only once all three fields are accepted, so it is unchanged after an
    // error. The name runs to the end of the line and may contain blanks.
    entry->hash.assign(p, static_cast<size_t>(hash_end - p));
    entry->size = size;
    entry->name = name;
    return 1;
}

bool mzu_managed_name_allowed(const char* name) {
    if (!kest_name_stays_inside(name)) return false;
    // One file, one name: the exclude list, the manifest and the own-file
    // check below compare names exactly, so "a//b" or "./b" could slip past them.
    for (const char* part = name;;) {
        const char* end = strchr(part, '/');
        size_t length = end ? static_cast<size_t>(end - part) : strlen(part);
        // An empty part comes from a leading, doubled or trailing slash: "a/" ends in one and is
        // refused.
        if (length == 0 || (length == 1 && part[0] == '.')) return false;
        if (!end) break;
        part = end + 1;
    }
    // The updater's own files and temporaries, in any case (a soundpack on a
    // case-insensitive file system would share them): "tmp/", the lock, the
    // exclude list, the manifest and its save's "update_manifest.lst.tmp-*".
    size_t first_part = strcspn(name, "/");
    // Only a first part of exactly three letters counts: "TMP/x" and "tmp" are refused, while
    // "tmpfile" is allowed.
    if (first_part == 3 && strncasecmp(name, "tmp", 3) == 0) return false;
    // This compares a prefix, so "update_manifest.lst.old" is refused too, whereas the two names
    // below must match in full.
    if (strncasecmp(name, "update_manifest.lst", strlen("update_manifest.lst")) == 0) return false;
    static const char* const own_files[] = {"download.lck", "update_exclude.lst"};
    for (const char* own : own_files)
        if (strcasecmp(name, own) == 0) return false;
    return true;
}

void mzu_file_manifest::clear() {
    while (head_) {
        mzu_file_entry* next = head_->next;
        // The map points at the entry and the name is stored inside it, so the removal has to come
        // before the delete.
        by_name_.remove(head_->name.c_str());
        delete head_;
        head_ = next;
    }
    tail_ = nullptr;
    count_ = 0;
}

void mzu_file_manifest::add_to_map(mzu_file_entry* entry) {
    // A name listed twice keeps its first entry in the map; both stay listed.
    if (!by_name_.find(entry->name.c_str())) by_name_.add(entry, entry->name.c_str());
}

// Takes ownership of the entry, which must come from new.
void mzu_file_manifest::append(mzu_file_entry* entry) {
    entry->next = nullptr;
    if (tail_) tail_->next = entry;
    else head_ = entry;
    tail_ = entry;
    ++count_;
    add_to_map(entry);
}

int32_t mzu_file_manifest::load_file(const char* path) {
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) return -1;
    static thread_local char line[line_buffer_size];
    int32_t read = 0;
    int32_t result = 0;
    while (fget_line(file, line, sizeof line) > 0) {
        // A line that fills the buffer cannot be told from one that was cut off, so it stops the
        // load.
        if (static_cast<int32_t>(strlen(line)) >= line_buffer_size - 1) {
            syntax_error("file manifest", " - line too long:", line);
            result = -1;
            break;
        }
        mzu_file_entry entry;
        int32_t parsed = parse_manifest_line("file manifest", line, &entry);
        if (parsed < 0) {
            result = -1;
            break;
        }
        if (parsed == 0) continue;
        // Entries are added to those already listed. When a later line fails, the ones read so far
        // stay in the list although the result is -1.
        append(new mzu_file_entry(std::move(entry)));
        ++read;
    }
    fclose(file);
    // Counts the entries read from this file, repeated names included, not the length of the whole
    // list.
    return result < 0 ? -1 : read;
}

int32_t mzu_file_manifest::prune_missing(const char* directory) {
    mzu_file_entry* previous = nullptr;
    for (mzu_file_entry* entry = head_; entry;) {
        std::string path = directory && *directory ? std::string(directory) + "/" + entry->name : entry->name;
        kest_file_info info;
        // An entry stays only while a regular file of the listed size exists. The content is not
        // hashed, so a changed file of equal size is kept.
        bool keep = kest_filename_get_file_info(path.c_str(), &info) && info.is_regular_file && info.size == entry->size;
        mzu_file_entry* next = entry->next;
        if (keep) {
            previous = entry;
        } else {
            // A repeated name has only one entry in the map. Without this comparison, deleting the
            // other one would take the mapped entry out.
            if (by_name_.find(entry->name.c_str()) == entry) by_name_.remove(entry->name.c_str());
            if (previous) previous->next = next;
            else head_ = next;
            // When the last entry goes, the one before it becomes the tail, or null if the list is
            // now empty.
            if (tail_ == entry) tail_ = previous;
            --count_;
            delete entry;
        }
        entry = next;
    }
    return count_;
}

mzu_file_entry* mzu_file_manifest::find(const char* name) const {
    return name ? static_cast<mzu_file_entry*>(by_name_.find(name)) : nullptr;
}

void mzu_file_manifest::set_entry(const char* name, const char* hash, int32_t size) {
    if (mzu_file_entry* entry = find(name)) {
        // An existing entry is changed in place, so it keeps its position in the list.
        entry->hash = hash;
        entry->size = size;
        return;
    }
    // A new entry goes to the front of the list and is therefore written first by save_file(). In
    // an empty list it is the tail as well.
    auto* entry = new mzu_file_entry{name, hash, size, head_};
    head_ = entry;
    if (!tail_) tail_ = entry;
    ++count_;
    add_to_map(entry);
}

bool mzu_file_manifest::save_file(const char* path) const {
    kest_replacement_file out(path);
    bool ok = out.file() != nullptr;
    if (ok) {
        ok = fputs(manifest_header, out.file()) >= 0;
        for (const mzu_file_entry* entry = head_; entry && ok; entry = entry->next) {
            // A short hash is reported but still written. Ten hex digits are enough for
            // parse_manifest_line() to read the line back.
            if (entry->hash.size() < 20) {
                kest_string_buffer message;
                message.append_printf("Error in mzu_file_manifest::save_file(), file '%s' had short hash len of %d.\n",
                                      entry->name.c_str(), static_cast<int>(entry->hash.size()));
                library_code_notify(message.text(), KEST_NOTIFY_FWARN, KEST_AREA_UPDATER);
            }
            // Ten columns fit the largest size, 2147483647, so the names line up; a size of 120
            // gets seven blanks in front.
            ok = fprintf(out.file(), "%s %10d %s\n", entry->hash.c_str(), entry->size, entry->name.c_str()) > 0;
        }
        // commit() is told whether every write worked, and its own result replaces ok, so a
        // failure at this last step is reported below too.
        ok = out.commit(ok);
    }
    if (!ok) {
        kest_string_buffer message;
        message.append("Error in mzu_file_manifest::save_file() - unable to save file '").append(path).append("'.");
        library_code_notify(message.text(), KEST_NOTIFY_FERR, KEST_AREA_UPDATER);
    }
    return ok;
}
