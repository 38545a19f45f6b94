// The generation of the records: four nested levels of counting loops whose
// counters are the id fields of the record buffers themselves. The parent ids
// of a record are copied from the enclosing loops' buffers just before it is
// appended, and STRING extends the enclosing record's STRING by a letter and
// the record's own id.
#include <string>

#include "gendata/gendata.h"
#include "runtime/core/errors.h"

namespace {

// The STRING of a record: its upper record's STRING, the letter, the id.
std::string path_text(std::string_view above, char letter, int32_t id) {
    std::string text(above);
    text += letter;
    text += std::to_string(id);
    return text;
}

// The runtime's message for the current error and its code, and the driver's
// own text after a driver error.
std::string current_failure() {
    std::string text = rt_error_text() + " (" + std::to_string(rt_error_code()) + ")";
    if (rt_error_code() == rt::RT_DRIVER_ERROR)
        text += ": " + rt_clip(rt_driver_error_text());
    return text;
}

}  // namespace

void GenData::generate() {
    for (PAR.PARENTID = 1; PAR.PARENTID <= RECORDS_PER_RELATION; ++PAR.PARENTID) {
        PAR.STRING = path_text("", 'P', PAR.PARENTID);
        append(PARENT);
        show_progress(PARENT_PROGRESS, PARENT_LABEL, PAR.PARENTID);
        for (const ChildLine& line : CHILD_LINES) generate_children(line);
    }
}

void GenData::generate_children(const ChildLine& line) {
    ChildRecord& child = *line.child;
    for (child.CHILDID = 1; child.CHILDID <= RECORDS_PER_RELATION; ++child.CHILDID) {
        child.PARENTID = PAR.PARENTID;
        child.STRING = path_text(PAR.STRING.clipped(), 'C', child.CHILDID);
        append(*line.child_file);
        show_progress(CHILD_PROGRESS, line.child_label, child.CHILDID);
        for (const GrandLine& grands : line.grands) generate_grands(line, grands);
    }
}

void GenData::generate_grands(const ChildLine& line, const GrandLine& grands) {
    GrandRecord& grand = *grands.grand;
    for (grand.GRANDCHILDID = 1; grand.GRANDCHILDID <= RECORDS_PER_RELATION; ++grand.GRANDCHILDID) {
        grand.PARENTID = PAR.PARENTID;
        grand.CHILDID = line.child->CHILDID;
        grand.STRING = path_text(line.child->STRING.clipped(), 'G', grand.GRANDCHILDID);
        append(*grands.grand_file);
        show_progress(GRAND_PROGRESS, grands.grand_label, grand.GRANDCHILDID);
        generate_greats(grands);
    }
}

void GenData::generate_greats(const GrandLine& grands) {
    const GrandRecord& grand = *grands.grand;
    GreatRecord& great = *grands.great;
    for (great.GREATGRANDCHILDID = 1; great.GREATGRANDCHILDID <= RECORDS_PER_RELATION;
         ++great.GREATGRANDCHILDID) {
        great.PARENTID = grand.PARENTID;
        great.CHILDID = grand.CHILDID;
        great.GRANDCHILDID = grand.GRANDCHILDID;
        great.STRING = path_text(grand.STRING.clipped(), 'T', great.GREATGRANDCHILDID);
        append(*grands.great_file);
        show_progress(GREAT_PROGRESS, grands.great_label, great.GREATGRANDCHILDID);
        refresh();
    }
}

void GenData::append(rt::FileDecl& file) {
    // Only a record the file accepted counts; a refusal is reported once for
    // the file and the generation goes on with the next record.
    if (rt_file_append(file) != rt::RT_OK) {
        report_failure(file, "adding a record to ");
        return;
    }
    ++RECORDSCREATED;
}

void GenData::report_failure(rt::FileDecl& file, std::string_view doing) {
    if (!reported_files_.insert(&file).second)
        return;
    std::string text = "Error: (" + current_failure() + ") ";
    text += doing;
    text += file.label + ".";
    rt_stop(text);
}

void GenData::show_progress(int control, std::string_view label, int32_t id) {
    rt_set_property(WINDOW, control, rt::PROP_TEXT, std::string(label) + std::to_string(id));
}
