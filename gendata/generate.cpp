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

}  // namespace

void GenData::generate() {
    for (PAR.PARENTID = 1; PAR.PARENTID <= RECORDS_PER_RELATION; ++PAR.PARENTID) {
        PAR.STRING = path_text("", 'P', PAR.PARENTID);
        append(PARENT);
        show_progress(PARENT_PROGRESS, FAMILY.name, PAR.PARENTID);
        for (const ChildFile& children : FAMILY.children) generate_children(children);
    }
}

void GenData::generate_children(const ChildFile& children) {
    ChildRecord& child = *children.buffer;
    for (child.CHILDID = 1; child.CHILDID <= RECORDS_PER_RELATION; ++child.CHILDID) {
        child.PARENTID = PAR.PARENTID;
        child.STRING = path_text(PAR.STRING.clipped(), 'C', child.CHILDID);
        append(*children.file);
        show_progress(CHILD_PROGRESS, children.name, child.CHILDID);
        for (const GrandFile& grands : children.grands) generate_grands(children, grands);
    }
}

void GenData::generate_grands(const ChildFile& children, const GrandFile& grands) {
    GrandRecord& grand = *grands.buffer;
    for (grand.GRANDCHILDID = 1; grand.GRANDCHILDID <= RECORDS_PER_RELATION; ++grand.GRANDCHILDID) {
        grand.PARENTID = PAR.PARENTID;
        grand.CHILDID = children.buffer->CHILDID;
        grand.STRING = path_text(children.buffer->STRING.clipped(), 'G', grand.GRANDCHILDID);
        append(*grands.file);
        show_progress(GRAND_PROGRESS, grands.name, grand.GRANDCHILDID);
        generate_greats(grands);
    }
}

void GenData::generate_greats(const GrandFile& grands) {
    const GrandRecord& grand = *grands.buffer;
    GreatRecord& great = *grands.great.buffer;
    for (great.GREATGRANDCHILDID = 1; great.GREATGRANDCHILDID <= RECORDS_PER_RELATION;
         ++great.GREATGRANDCHILDID) {
        great.PARENTID = grand.PARENTID;
        great.CHILDID = grand.CHILDID;
        great.GRANDCHILDID = grand.GRANDCHILDID;
        great.STRING = path_text(grand.STRING.clipped(), 'T', great.GREATGRANDCHILDID);
        append(*grands.great.file);
        show_progress(GREAT_PROGRESS, grands.great.name, great.GREATGRANDCHILDID);
        refresh();
    }
}

void GenData::append(rt::FileDecl& file) {
    // Only a record the file accepted counts. A refusal is kept by the
    // replacement, which then leaves the old family in place (switch_in).
    if (rt_file_append(file) == rt::RT_OK)
        ++RECORDSCREATED;
}

void GenData::show_progress(int control, std::string_view name, int32_t id) {
    rt_set_property(WINDOW, control, rt::PROP_TEXT, std::string(name) + ":  " + std::to_string(id));
}
