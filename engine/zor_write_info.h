// The measurement info of the writers that carry one (evoked, raw, epochs,
// ICA, the forward's parent measurement): its checks and its tags, as
// MNE-Python writes them (its write_meas_info and _write_ch_infos). Each
// takes the info as zor_read_info returns it (ZorArg views, see zor_call.h),
// refuses what cannot be written (zor:badArgument naming the field, for the
// file labelled `label`) before any tag is made, and adds the tags to a
// ZorTagList (zor_write_small.h). fiff_engine('info_write', ...) runs them.
#ifndef ZOR_WRITE_INFO_H
#define ZOR_WRITE_INFO_H

#include <string>

#include "zor_call.h"
#include "zor_write_small.h"

// What the measurement-info block takes beside the info.
struct ZorInfoWriteOptions {
    const double *data_type = nullptr;   // the data-pack tag's FIFF type; null for none
    bool reset_range = false;            // every channel record's range stored as 1
    // The inverses of the info's transforms, made by the host (its LAPACK,
    // as numpy's, so that the stored inverse is MNE's to the bit): a struct
    // with dev_head_t, ctf_head_t and dev_ctf_t (4 x 4 or []) and hpi (a
    // cell, one per HPI result, of the inverse of its coord_trans or []).
    const ZorArg *inverses = nullptr;
};

// The checks every info writer makes first: nchan, sfreq, ch_names and chs
// present and agreeing, and the class and size of bads, meas_date, the
// filter edges, the line frequency, dev_head_t, dig and projs.
void zor_InfoWriteCheck(const ZorArg &info, const std::string &label);

// The measurement-info block, in the order MNE writes it, and after it the
// processing-history block (which MNE writes right after the info block):
// the measurement id, events and HPI records, digitized points,
// acquisition parameters, the device-to-head and CTF transforms,
// projectors, bad channels, the general tags, the channel records (and,
// when a name is longer than 15 characters or not unique once cut, one
// extended channel block per channel with the whole name), then subject,
// device, helium, HPI subsystem, compensation and KIT records. A field that
// is missing or empty is not written. Scan numbers are stored as 1..nchan.
void zor_InfoWriteMeas(const ZorArg &info, const ZorInfoWriteOptions &opts, const std::string &label,
                       ZorTagList *tags);

// The channel records of the info (their ranges as given) with their
// extended blocks when names are cut, then the bad-channel block when
// there are bad channels: what a forward solution's parent measurement
// holds of its info.
void zor_InfoWriteChannels(const ZorArg &info, const std::string &label, ZorTagList *tags);

#endif
