function raw = zor_raw_open(filename, varargin)
% ZOR_RAW_OPEN  Open a raw FIFF recording: its info, sample range and
%   annotations, without reading the samples.
%   raw = zor_raw_open(filename) reads the headers of a raw file (also
%   .fif.gz) and of the split parts that follow it, as mne.io.read_raw_fif
%   does with preload=False. Fields (numbers are doubles):
%     info          the measurement info (see ZOR_READ_INFO); bad channels
%                   that are not channels of the file are dropped
%     first_samp    FIFF's number of the first sample (0 without a
%                   first-sample tag), which events count in too;
%                   ZOR_RAW_READ and ZOR_RAW_SAVE count it as sample 1
%     last_samp     FIFF's number of the last sample
%     n_times       the number of samples: last_samp - first_samp + 1
%     sfreq         the sampling rate in Hz
%     files         cell of the parts opened, in order, as full paths
%     annotations   struct of onset and duration (columns, seconds; onsets
%                   counted from the measurement date, so they include
%                   first_samp / sfreq), description (cell) and
%                   ch_names (cell: for each annotation a 1 x k cell of
%                   the channels it is for, 1 x 0 for all of them); a
%                   'BAD_ACQ_SKIP' annotation for every data skip inside
%                   the recording; clipped to the parts opened, sorted by
%                   onset as MNE sorts them
%     n_available   the samples the files still hold (n_times unless the
%                   recording was cut short inside a data buffer)
%     cut_short     true when the last file ends early (inside a tag or
%                   before its blocks end)
%     fiff          what ZOR_RAW_READ uses: the table of buffers and skips
%   Each part names the next (relative to its own folder); opening a later
%   part gives that part and those after it. A recording cut short (the file
%   ends between tags, inside a data buffer or inside its closing tags)
%   opens with the warning zor:truncated, which says what the end of the
%   file cuts off and how many samples are left (or that none is lost);
%   reading past them is an error.
%
%   Corrections (name-value options), applied to every sample ZOR_RAW_READ,
%   ZOR_RAW_SAVE and ZOR_FIND_EVENTS read, by the engine as it reads them:
%     'grade', g    read at CTF compensation grade g, as
%                   raw.apply_gradient_compensation(g) of mne.io.read_raw_fif
%                   gives it: the samples times (I - C_g) * inv(I - C_from)
%                   (C_from the matrix of the stored grade, a grade 0 side I),
%                   and the MEG channels' coil types set to grade g in their
%                   upper 16 bits; info.comps is unchanged. Any grade the
%                   file's compensation matrices hold, and 0 (default []:
%                   the stored grade).
%     'proj', tf    true: the projectors applied, as raw.apply_proj() gives
%                   the samples: times I - U * U', U the orthonormal basis of
%                   every projector's vectors on the good channels (bad
%                   channels are left out of the vectors and pass
%                   unchanged), and info.projs marked active. Projectors
%                   that are all active already change nothing (MNE's
%                   'already applied'). Default false.
%   With both, the grade comes first and the projectors after (MNE refuses
%   the other order). A read of some channels reads the channels their rows
%   of the matrix need too. The values equal MNE's to within rounding (the
%   sums run in another order than numpy's), and do not depend on the
%   machine or the number of threads.
%   Errors: zor:fileNotFound, zor:notFiff, zor:truncated (the file ends
%   inside a tag that is not a data buffer), zor:badStructure,
%   zor:missingSplit (a part named by the one before is missing),
%   zor:wrongKind (no raw data), zor:unsupportedType (a buffer type that is
%   not int16, int32, float or double); with corrections zor:badArgument (a
%   bad option), zor:badGrade (no compensation matrix of the grade asked
%   for, or projectors all active in the file: MNE refuses to change the
%   grade of projected data), zor:badStructure (MEG channels at different grades, a
%   compensation matrix or projector naming channels wrongly), and the
%   warning zor:projReduced as MNE warns (a projection vector that keeps
%   less than 90 % of its length on the good channels).
%
%   Example:
%     raw = zor_raw_open('sample_raw.fif');
%     [data, times] = zor_raw_read(raw, 1, 10 * raw.sfreq);   % the first 10 s
%     % With the projectors applied (MNE: read_raw_fif(f).apply_proj()):
%     raw = zor_raw_open('sample_raw.fif', 'proj', true);
%     % A CTF recording at grade 0 (MNE: apply_gradient_compensation(0)):
%     raw = zor_raw_open('ctf_raw.fif', 'grade', 0);
%
%   See also ZOR_RAW_READ, ZOR_READ_INFO, ZOR_FIND_EVENTS.
file = filename;
corrected = nargin > 1;     % a plain open pays for no option parsing
if corrected
  o = corr_opts(filename, struct('proj', false, 'grade', []), varargin);
end
try
  parts = {};
  seen = {};
  while ~isempty(file)
    f = file_open(file);
    if any(strcmp(seen, f.file))
      base_fail('badStructure', f.file, 'the chain of split parts comes back to this file');
    end
    seen{end + 1} = f.file;
    p = raw_part(f, isempty(parts));
    parts{end + 1} = p;
    file = p.next;
  end
  raw = raw_join(parts);
  if corrected
    raw = raw_correct(raw, o);
  end
catch err
  base_guard(err, file);
end
if raw.cut_short
  if raw.n_available < raw.n_times
    base_warn('truncated', raw.files{end}, 'the recording is cut short (%s): the files hold %d of its %d samples', ...
              raw.fiff.missing, raw.n_available, raw.n_times);
  elseif raw.fiff.ends_open
    base_warn('truncated', raw.files{end}, ['the recording is cut short (%s): the files hold the %d samples ' ...
              'of the buffers they list, and any buffers after those are lost'], raw.fiff.missing, raw.n_times);
  else
    base_warn('truncated', raw.files{end}, 'the file is cut short after its samples (%s): no sample is lost, all %d are there', ...
              raw.fiff.missing, raw.n_times);
  end
end
end
