// zor_read_morph_map: the morph-map blocks of a morph-maps/<from>-<to>-
// morph.fif file, each decoded, for the toolbox to pick the pair of maps
// mne.read_morph_map gives for two subjects.
#include "zor_anat.h"
#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_readers.h"

// Every morph-map block, in file order: a 1 x n struct array of from and
// to (the subjects' names), hemi (101 left, 102 right: the hemisphere
// code) and map (a sparse double matrix, one row a vertex of
// `to`, one column a vertex of `from`). A block must hold all four, each
// once at least (the first counts, as MNE's find_tag takes it). The
// registry checks first that the file is complete.
bool zor_ReadMorphMap(zor_decode::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *) {
    namespace tag = zor_kind::tag;
    const std::vector<int64_t> maps = R.blocks({zor_kind::block::mne_morph_map});
    if (maps.empty())
        R.fail("zor:wrongKind", "no morph-map block: the file holds %s, not a morph map",
               zor_CheckHolds(f.table, f.tree).c_str());
    ZorValue v = ZorValue::structs({"from", "to", "hemi", "map"}, 1, static_cast<int64_t>(maps.size()));
    for (size_t k = 0; k < maps.size(); ++k) {
        const zor_decode::Tags own = R.own(maps[k]);
        const int64_t from = R.first_of(own, tag::mne_morph_map_from), to = R.first_of(own, tag::mne_morph_map_to),
                      hemi = R.first_of(own, tag::mne_hemi), map = R.first_of(own, tag::mne_morph_map);
        if (from < 0 || to < 0 || hemi < 0 || map < 0)
            R.fail("zor:badStructure", "morph-map block %zu (at byte %lld) lacks its %s", k + 1,
                   R.pos(R.tree().first[static_cast<size_t>(maps[k])]),
                   from < 0 ? "subject from" : to < 0 ? "subject to" : hemi < 0 ? "hemisphere" : "map");
        const int64_t e = static_cast<int64_t>(k);
        v.at(e, "from") = R.text(from);
        v.at(e, "to") = R.text(to);
        v.at(e, "hemi") = ZorValue::scalar(zor_anat::number(R, hemi, "hemisphere"));
        v.at(e, "map") = zor_anat::sparse(R, map);
    }
    out->value = std::move(v);
    return true;
}
