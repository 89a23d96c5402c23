% The private helpers of the ZOR toolbox, by layer. A layer calls the layers
% above it in this list and never those below, so reading from the top
% gives the toolbox in the order it is built. Every layer may raise errors
% through the first. Each helper's name starts with its layer (base_,
% file_, tag_, tree_, check_, info_, corr_, raw_, write_, fieldtrip_): MATLAB does not
% search subfolders of private/, so the prefix, not a folder, carries the
% layer. The native engine fiff_engine (an oct-file in Octave, a MEX file
% in MATLAB, built from engine/ and the module's kernels) sits beside them:
% it opens and decodes every file, the raw layer reads samples through it
% and the writing layer encodes tags and samples and puts files in place
% through it.
%
% 0. Errors, warnings and the number table (used by every layer)
%   base_kinds             - The FIFF block, tag, type, channel-kind and frame
%                            numbers by name: K.block.*, K.tag.*, K.type.*, ...
%   base_fail              - Raise zor:<id>: "<public function>: <file>: ...".
%   base_warn              - Issue the warning zor:<id>, built the same way.
%   base_message           - The text of both; the public function is the
%                            outermost caller in the toolbox's own folder.
%   base_guard             - At the top of a public function: module errors
%                            (zor_core:...) become zor:badStructure.
%   base_engine_error      - The same for errors of the toolbox's engine.
%   base_engine_warn       - The warnings a native reader of the engine returned.
%   base_json_text         - A JSON string literal as Python's json.dumps writes it.
%   base_opts              - Name-value options: names checked, values set.
%
% 1. File: open a file
%   file_open              - Check, list every tag, keep the bytes readers need,
%                            build the block tree (the opened-file struct f),
%                            in one call of the engine.
%   file_reopen            - Open the file again (the one "cannot be opened
%                            again" error).
%   file_read_bytes        - The whole of a file of another format (a
%                            surface) in one fread.
%   file_plain_open, file_plain_name
%                          - Open such a file (big-endian, with its size),
%                            its name taken in the current folder.
%   file_be_values         - Big-endian values decoded from such bytes.
%
% 2. Types: what the writers need to know of FIFF's element types, taken
%    from the engine's table (fiff_engine 'kinds')
%   tag_elem_type          - Host class and width of each element type.
%   tag_matrix_type        - Whether a type is a matrix type, and which coding.
%   tag_split              - A colon-separated name list.
%
% 3. Tree queries left to the host
%   tree_blocks            - Blocks of given kinds, anywhere or inside a block.
%   tree_member            - Membership in a short list of kinds.
%
% 4. Checks: is the file whole (the engine's words)
%   check_missing          - What the end of a file cuts off, in words.
%   check_cut_ok           - A file cut short after the part a reader needs.
%
% 5. Info: the measurement info, decoded by the engine (fiff_engine 'info');
%    the whole-file readers (fiff_engine 'load': events, transforms,
%    projectors, covariances, BEM surfaces, source spaces, forward
%    solutions, inverse operators, evoked sets, epochs) decode every tag in the engine too
%   info_meas              - The measurement info, as MNE's read_info.
%   info_transforms        - The two transforms of an info the host finishes
%                            with its own linear algebra (for info_meas and the
%                            engine's whole-file readers).
%   info_src_frames        - The MRI-to-head transform and source spaces of a
%                            forward or inverse solution, turned and moved by
%                            the host's own linear algebra.
%   info_projector         - The projector of a set of SSP projectors on given
%                            channels (MNE's make_projector), for the inverse
%                            operator's maker and its application.
%   info_patch_normals     - The normals of the sources in use, averaged over
%                            their patches (MNE's use_cps).
%
% 5b. Corrections: what the info's projectors and compensation matrices do
%    to the samples, as MNE builds it; the engine applies the matrix
%   corr_opts              - The 'proj' and 'grade' options of the readers.
%   corr_projector         - The projectors' orthonormal basis (make_projector).
%   corr_grade             - The compensation grade of the MEG channels.
%   corr_compensator       - The matrix from one grade to another (make_compensator).
%   corr_mix               - A correction as the engine's factors I + A * B.
%
% 6. Raw: the buffers of a recording and its parts
%   raw_part               - The buffer table of one part.
%   raw_join               - The parts joined into one recording.
%   raw_segment            - Calibrated samples of a range.
%   raw_round_even         - Rounding as Python rounds (times to samples).
%   raw_correct            - zor_raw_open's corrections on an opened recording.
%
% 7. Writing: FIFF bytes out, never a broken file under its final name
%   write_check_info, write_check_projs, write_check_annotations
%                          - Refuse what cannot be written.
%   write_opts, write_raw_opts, write_raw_format
%                          - Writer options.
%   write_be_bytes         - Values as big-endian bytes.
%   write_tag, write_block, write_file_end, write_ref
%                          - Whole tags and blocks, and the end of a file.
%   write_meas_info, write_info_inverses, write_projs, write_annotations
%                          - The info as its blocks (made by the engine,
%                            with the host's inverses of its transforms);
%                            annotations.
%   write_prune_annotations - Annotations of the channels a file keeps.
%   write_source_space_blocks, write_parent_meas
%                          - Source spaces and the parent measurement as
%                            MNE's blocks (checked first and made by the
%                            engine, as for a forward solution), for the
%                            inverse operator's file.
%   write_trans_inverse, write_space_inverses
%                          - The host's inverses of the transforms the
%                            engine's writers store.
%   write_light_info       - The light info of a forward solution or an
%                            inverse operator as the info writers take it.
%   write_named_matrix     - A named-matrix block whose float matrix is
%                            written a slice at a time when it is large.
%   write_names, write_pick_info, write_new_id
%                          - Channel names, picks and ids as MNE writes them.
%   write_field            - A field that may be left out, or its default.
%   write_open, write_bytes, write_buffers, write_finish,
%   write_commit, write_abort, write_guarded, write_parts
%                          - Writing under a temporary name, synced and
%                            put in place by the engine when whole (every
%                            part of a split file at once, the old ones
%                            swapped out or kept under second names until
%                            then), undone on failure or an interrupt.
%   write_remove, write_faults
%                          - One removal (never a pattern), and the faults
%                            the tests simulate.
%   write_frame, write_small, write_small_file, write_raw_file
%                          - Whole files (a small one written and put in
%                            place in one engine call; the events,
%                            transformation, projector, covariance,
%                            source-space and forward-solution files
%                            checked and built by the engine too).
%   write_plain            - Files of other formats (source estimates,
%                            labels, surfaces) from their bytes, put in place
%                            together by the engine's commit.
%
% 8. ICA: MNE's parameter texts and the cleaning of ICA.apply
%   ica_value, ica_json    - JSON values as the engine decodes them, and
%                            back as Python's json.dumps writes them.
%   ica_labels             - labels_ with its component indices moved.
%   ica_projector          - The projection operator of the ICA's active
%                            projectors (MNE's make_projector).
%
% 9. Frameworks: FieldTrip's reader plug-in (zor_fieldtrip), named fieldtrip_
%    (no FieldTrip function has that prefix, so none is shadowed)
%   fieldtrip_header       - The header of a raw, epochs or evoked file.
%   fieldtrip_chantypes    - FieldTrip's channel types and units.
%   fieldtrip_sensors      - grad and elec, in head coordinates and cm;
%   fieldtrip_neuromag_grad, fieldtrip_coil_grad
%                          - the grad of Neuromag-type channels, and of CTF's
%                            and other systems' from their coil definitions;
%   fieldtrip_coil_points  - the integration points of a coil type;
%   fieldtrip_projector    - projectors as balance montages;
%   fieldtrip_name         - a projector's description as a field name.
%   fieldtrip_data         - Samples of a range, across trials and sets.
%   fieldtrip_events       - Trigger, annotation, trial and average events.
%   fieldtrip_stamp        - Sizes, times and first bytes of the files read.
%
% The opened-file struct f (file_open). Tag fields are 1 x ntags doubles in
% file order; tag i is f.kind(i), f.type(i), ...
%   file    full path of the file (absolute)
%   len     file length in bytes (of the decompressed bytes when gzipped)
%   kind, type, size, next
%           the tag headers
%   fpos    position of each tag header in the file (0-based)
%   bpos    position of the tag in f.B (0-based), or -1 when its payload was
%           not kept (data buffers and very large tags of a large file)
%   B       uint8 row: the kept tags, header and payload, back to back
%   mem     the whole file when it is held in memory (a gzipped file), else []
%   cut     index of the tag whose payload the end of the file cuts short, or 0
%   tail    bytes after the last whole header (a header cut short), or 0
%   blk     the blocks, one column each in file order of their starts:
%           blk.kind, blk.first and blk.last (tag indices of the start and
%           end tags; the last tag of the file for a block left open),
%           blk.parent (0 at the top), blk.level (1 at the top), blk.open
%   owner   for each tag, the innermost block that holds it (0: none)
% Tag payloads are decoded by the engine only. The data paths of raw and
% epochs reading (raw_segment, zor_raw_read, the epochs reader's data) read
% the file by position.
