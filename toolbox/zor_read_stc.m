function stc = zor_read_stc(filename, varargin)
% ZOR_READ_STC  Read a source estimate from .stc or .w files.
%   stc = zor_read_stc(filename) reads what mne.read_source_estimate reads
%   from the same name:
%     name-lh.stc, name-rh.stc   a surface estimate; either half or the
%                                stem 'name' opens both halves
%     name-vl.stc, name-vol.stc  a volume estimate (one file)
%     name-lh.w, name-rh.w       a surface estimate of one time point;
%                                either half or the stem opens both
%     name-vl.w, name-vol.w      a volume estimate of one time point
%   Given a stem, the .stc pair is read when both halves are there, else
%   the .w pair.
%   stc is a struct:
%     data      nsource x ntimes single: the float32 values the file
%               stores, as MNE reads them (about 7 significant digits;
%               double(stc.data) for double arithmetic)
%     vertices  1 x k cell of 1-based vertex numbers (rows, as the source
%               spaces' vertno): {lh, rh} for a surface estimate, one cell
%               for a volume; the files store them 0-based
%     tmin      first time, s; tstep the time between samples, s: an .stc
%               stores both in ms as float32, and they come back as MNE
%               reads them, float32(ms) / 1000 in double (so 0.1 s may read
%               as 0.10000000149); .w files hold neither: tmin 0, tstep 1
%               for a surface, 0 for a volume (as MNE)
%     subject   '' (the files hold none), or the option 'subject'
%   As MNE, a surface estimate whose vertex numbers are not increasing in a
%   hemisphere is returned sorted, its data rows with it; a volume estimate
%   must have increasing vertex numbers.
%   Option 'subject' (''): the subject name to give the estimate.
%   The files are read by the toolbox's engine in one call, every header
%   checked against its file's size before the data are read, and the
%   data straight into the array returned.
%
%   Errors: zor:fileNotFound (no such file, or a hemisphere missing),
%   zor:wrongKind (another extension, or an HDF5 estimate, which is not
%   read), zor:truncated (a file shorter than its counts say),
%   zor:badStructure (counts that do not fit the file's size, repeated
%   vertex numbers, a volume estimate's out of order, halves that disagree
%   on the times), zor:readFailed (the system's read failed),
%   zor:badArgument.
%
%   Example:
%     stc = zor_read_stc('sample_audvis-meg');   % -lh.stc and -rh.stc
%     plot(stc.tmin + (0:size(stc.data, 2) - 1) * stc.tstep, stc.data(1, :));
%
%   See also ZOR_WRITE_STC, ZOR_LABEL_TIME_COURSE.
try
  [data, vertices, tmin, tstep, subject] = fiff_engine('stc', filename, varargin{:});
catch err
  if nargin < 1
    base_fail('badArgument', '', 'call as zor_read_stc(filename, ...)');
  end
  % The engine's messages name the file at fault (a half, or the name given).
  base_engine_error(err, '');
end
stc = struct('data', data, 'vertices', {vertices}, 'tmin', tmin, 'tstep', tstep, 'subject', subject);
end
