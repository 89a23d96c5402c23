% ZOR toolbox: read and write FIFF files (MEG and EEG measurements, their
% analyses and anatomy) as MNE-Python reads and writes them.
%
% Raw recordings
%   zor_raw_open           - Open a raw recording (also split or gzipped): info,
%                            sample range, annotations; no samples read;
%                            'proj' and 'grade' correct every read (SSP
%                            projectors, CTF compensation grade).
%   zor_raw_read           - Calibrated samples of an open recording.
%   zor_find_events        - Events from its stimulus channels.
%   zor_raw_save           - Write a crop and pick of an open recording.
%   zor_write_raw          - Write a raw recording from an info and a data matrix.
%
% Measurement info
%   zor_read_info          - The measurement info of a raw, evoked or epochs file.
%
% Analysis files
%   zor_read_evoked        - Evoked data sets (averages); 'proj' applies projectors.
%   zor_read_epochs        - Epochs, with all split parts; 'proj' applies projectors.
%   zor_read_events        - An event list.
%   zor_read_cov           - A noise covariance.
%   zor_read_proj          - Projectors (SSP vectors); none for a file without.
%   zor_read_trans         - A coordinate transformation.
%   zor_write_evoked, zor_write_epochs, zor_write_events, zor_write_cov,
%   zor_write_proj, zor_write_trans
%                          - Write what the readers above return.
%   zor_read_annotations   - Annotations (-annot.fif), with their channel names.
%   zor_write_annotations  - Write annotations.
%
% Digitization
%   zor_read_dig           - The digitized points of a file (info.dig).
%   zor_read_fiducials     - Fiducial points and their frame.
%   zor_write_fiducials    - Write digitized points as a fiducials file.
%
% Frameworks
%   zor_fieldtrip          - FieldTrip's reader plug-in: header, data and events
%                            (cfg.headerformat = 'zor_fieldtrip', and the same
%                            for cfg.dataformat and cfg.eventformat).
%
% Anatomy
%   zor_read_bem           - Boundary-element surfaces.
%   zor_read_source_spaces - Source spaces.
%   zor_read_forward       - A forward solution and its source spaces.
%   zor_read_bem_solution  - A BEM solution: surfaces, matrix, conductivities.
%   zor_write_bem          - Write BEM surfaces.
%   zor_write_bem_solution - Write a BEM solution.
%   zor_read_morph_map     - The morph maps between two subjects.
%   zor_write_source_spaces - Write source spaces (what zor_read_source_spaces
%                            returns).
%   zor_write_forward      - Write a forward solution (what zor_read_forward
%                            returns).
%
% ICA
%   zor_read_ica           - An ICA solution saved by MNE (-ica.fif).
%   zor_apply_ica          - Raw samples, evoked sets or epochs cleaned of ICA
%                            components.
%   zor_write_ica          - Write an ICA solution as MNE writes it.
%
% EEGLAB plug-in (the folder eeglab/zor, copied into EEGLAB's plugins/)
%   pop_zor_fif            - Import a raw, epochs or evoked file as an EEGLAB dataset.
%   eegplugin_zor          - Its menu item under File > Import data.
%
% Source estimates
%   zor_read_inverse       - An inverse operator and its source spaces.
%   zor_apply_inverse      - MNE, dSPM and sLORETA estimates of evoked, raw
%                            or epoched data.
%   zor_make_inverse       - Assemble an inverse operator from a forward
%                            solution, a noise covariance and an info.
%   zor_write_inverse      - Write an inverse operator (what zor_read_inverse
%                            or zor_make_inverse returns).
%
% Source estimates, labels and surfaces (not FIFF: .stc, .w, .label and
% FreeSurfer surface files)
%   zor_read_stc           - A source estimate: name-lh/rh.stc, -vl.stc, .w.
%   zor_write_stc          - Write one as .stc or .w files.
%   zor_read_label         - A FreeSurfer label.
%   zor_write_label        - Write one.
%   zor_read_surface       - A FreeSurfer surface (triangle or quad format).
%   zor_write_surface      - Write one (triangle format, with its volume info).
%   zor_label_time_course  - Label time courses of estimates (mean, mean_flip,
%                            pca_flip, max).
%
% Sample numbers
%   A recording's samples are numbered in two ways. FIFF's sample numbers
%   count from the start of the acquisition: first_samp and last_samp of
%   ZOR_RAW_OPEN, the first column of events (ZOR_FIND_EVENTS,
%   ZOR_READ_EVENTS, ZOR_WRITE_EVENTS) and, times sfreq, the onsets of
%   annotations (seconds from FIFF sample 0). The sample ranges of
%   ZOR_RAW_READ and ZOR_RAW_SAVE (first, last) count from 1 at the
%   recording's first sample. FIFF sample s is sample s - first_samp + 1
%   of a read: zor_raw_read(raw, ev(k, 1) - raw.first_samp + 1) starts at
%   event k.
%
% Errors and warnings
%   Every error and warning of the toolbox has an identifier zor:<what>
%   (zor:fileNotFound, zor:notFiff, zor:truncated, zor:badStructure,
%   zor:wrongKind, zor:badArgument, ...) and a message that starts with the
%   function called and the file's name: "zor_read_info: raw.fif: ...".
%   The warnings: zor:truncated (a file cut short whose needed part is
%   whole, such as a recording that stops between buffers, is read with
%   it), zor:badEvents (ZOR_READ_EPOCHS: negative event samples,
%   renumbered) and zor:skipsNotAligned (ZOR_WRITE_RAW, ZOR_RAW_SAVE: data
%   skips that do not fall on the buffers written are written as samples)
%   and zor:multipleIsotrak (ZOR_READ_DIG: a file of several Isotrak
%   blocks gives no points, as MNE reads it).
%
% The native module zor_core decodes the bytes; the private helpers behind
% these functions are listed by layer in private/Contents.m.
