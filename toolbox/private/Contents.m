% The private helpers of the ZOR toolbox, by layer. A layer calls the layers
% above it in this list and never those below, so reading from the top
% gives the toolbox in the order it is built. Every layer may raise errors
% through the first.
%
% 0. Errors, warnings and the number table (used by every layer)
%   fiff_kinds             - The FIFF block, tag, type, channel-kind and frame
%                            numbers by name: K.block.*, K.tag.*, K.type.*, ...
%   fiff_fail              - Raise zor:<id>: "<public function>: <file>: ...".
%   fiff_warn              - Issue the warning zor:<id>, built the same way.
%   fiff_message           - The text of both; the public function is the
%                            outermost caller in the toolbox's own folder.
%   fiff_guard             - At the top of a public function: module errors
%                            (zor_core:...) become zor:badStructure.
%   fiff_engine_error      - The same for errors of the toolbox's engine.
%
% 1. File: open a file and reach its bytes
%   fiff_open              - Check, list every tag, keep the bytes readers need,
%                            build the block tree (the opened-file struct f).
%   fiff_scan              - The tag listing and the kept bytes, in windows.
%   fiff_bytes             - Bytes of the file from a position.
%   fiff_payload           - The payload of a tag (the one payload accessor:
%                            kept bytes, the file held in memory, or the disk).
%   fiff_reopen            - Open the file again (the one "cannot be opened
%                            again" error).
%
% 2. Tag decoding: one tag's payload as values
%   fiff_elem_type         - Host class and width of each element type.
%   fiff_matrix_type       - Whether a type is a matrix type, and which coding.
%   fiff_swap              - Big-endian bytes as values of a class.
%   fiff_value             - A tag's numbers as a double row.
%   fiff_number            - A tag's single number (counts, codes, rates).
%   fiff_first_int         - The first int (or float) of many kept tags at once.
%   fiff_string            - A tag's text (Latin-1 bytes).
%   fiff_split             - A colon-separated name list.
%   fiff_matrix            - A dense matrix.
%   fiff_sparse            - A sparse matrix (both codings, old layouts).
%   fiff_trans             - A coordinate transformation.
%   fiff_dig_points        - Digitized points.
%   fiff_info_value        - A tag decoded by its stored type.
%   fiff_info_id           - A tag read as an id struct (version, machid, time).
%
% 3. Tree queries: which blocks and tags
%   fiff_tree              - The block tree (called by fiff_open).
%   fiff_blocks            - Blocks of given kinds, anywhere or inside a block.
%   fiff_in                - The tags a block holds itself.
%   fiff_member            - Membership in a short list of kinds.
%   fiff_pick              - Which tag wins: first, last, or by preference.
%   fiff_anat_first        - The preferred tag a block holds (fiff_pick).
%
% 4. Checks: is the file whole, and what does it hold
%   fiff_need              - Tags kept and long enough for their record.
%   fiff_missing           - What the end of a file cuts off, in words.
%   fiff_complete          - A file that must end cleanly (zor:truncated).
%   fiff_holds             - What a file holds, for wrong-kind messages.
%
% 5. Info records: the measurement info and what it holds
%   fiff_meas_info         - The measurement info, as MNE's read_info.
%   fiff_info_fields, fiff_info_list, fiff_info_empty
%                          - Info parts read from tables of tags.
%   fiff_info_comps        - Compensation matrices.
%   fiff_info_hpi          - Head-position-indicator parts.
%   fiff_info_proc_history - The processing history.
%   fiff_chs               - Channel records and extended channel blocks.
%   fiff_rename            - Names stored cut to 15 characters, made whole.
%   fiff_bads              - Bad channels of a block.
%   fiff_projs             - Projectors.
%   fiff_annotations       - Annotations.
%
% 6. Raw: the buffers of a recording and its parts
%   fiff_next_part         - The next part of a split file (raw and epochs).
%   fiff_raw_part          - The buffer table of one part.
%   fiff_raw_join          - The parts joined into one recording.
%   fiff_raw_segment       - Calibrated samples of a range.
%   fiff_round_even        - Rounding as Python rounds (times to samples).
%
% 7. Anatomy: surfaces, source spaces, forward solutions
%   fiff_anat_rows         - A matrix of given shape (vertices, triangles).
%   fiff_anat_env          - The MNE environment block.
%   fiff_surf_normals      - Vertex normals of a surface stored without them.
%   fiff_src_spaces        - Source spaces.
%   fiff_fwd_info          - The light info of a forward solution.
%   fiff_mri_head_t        - Its MRI-to-head transform (turned round if need be).
%
% 8. Writing: FIFF bytes out, never a broken file under its final name
%   fiff_check_info, fiff_check_projs, fiff_check_annotations
%                          - Refuse what cannot be written.
%   fiff_write_opts, fiff_raw_write_opts, fiff_raw_format
%                          - Writer options.
%   fiff_be_bytes          - Values as big-endian bytes.
%   fiff_put_tag, fiff_put_block, fiff_put_file_end
%                          - Whole tags and blocks, and the end of a file.
%   fiff_put_meas_info, fiff_put_info_parts, fiff_put_projs,
%   fiff_put_annotations   - The info and its parts as blocks.
%   fiff_short_names, fiff_map_names, fiff_pick_info, fiff_new_id
%                          - Channel names, picks and ids as MNE writes them.
%   fiff_out_open, fiff_out_write, fiff_out_buffers, fiff_out_finish,
%   fiff_out_commit, fiff_out_abort
%                          - Writing under a temporary name, renamed into
%                            place when whole, removed on failure.
%   fiff_write_small, fiff_write_raw_file
%                          - Whole files.
%
% The opened-file struct f (fiff_open). Tag fields are 1 x ntags doubles in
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
% Payloads are read through fiff_payload or the decoders of layer 2. Only
% the decoders that hand many kept tags to the module in one call (the
% module reads them in place, from f.B at f.bpos) take f.B themselves, after
% fiff_need has checked that the tags are kept and long enough: fiff_chs,
% fiff_first_int, fiff_trans, fiff_matrix, fiff_dig_points, and the evoked
% reader's old-pack channels. The data paths of raw and epochs reading
% (fiff_raw_segment, zor_raw_read, the epochs reader's on-disk loop) read
% the file by position.
