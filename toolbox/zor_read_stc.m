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
if nargin < 1
  base_fail('badArgument', '', 'call as zor_read_stc(filename, ...)');
end
subject = file_subject(filename, varargin);
[kind, files] = stc_find(filename);
if strcmp(kind, 'volume')
  if stc_ends(files{1}, {'.w'})
    h = stc_read_w(files{1});
    h.tstep = 0;
  else
    h = stc_read_file(files{1});
  end
  if any(diff(h.vertices) <= 0)
    % MNE refuses a volume estimate whose vertices are not increasing.
    stc_check_unique(files{1}, sort(h.vertices));
    base_fail('badStructure', files{1}, 'the vertex numbers of a volume estimate are not increasing');
  end
  stc = struct('data', h.data, 'vertices', {{h.vertices}}, 'tmin', h.tmin, 'tstep', h.tstep, ...
               'subject', subject);
  return;
end
if strcmp(kind, 'w')
  lh = stc_read_w(files{1});
  rh = stc_read_w(files{2});
else
  lh = stc_read_file(files{1});
  rh = stc_read_file(files{2});
  if lh.tmin ~= rh.tmin || lh.tstep ~= rh.tstep || size(lh.data, 2) ~= size(rh.data, 2)
    base_fail('badStructure', files{2}, ['the hemispheres disagree: %s has %d times from %.9g s ' ...
              'every %.9g s, %s %d times from %.9g s every %.9g s'], stc_base(files{1}), ...
              size(lh.data, 2), lh.tmin, lh.tstep, stc_base(files{2}), size(rh.data, 2), rh.tmin, rh.tstep);
  end
end
data = [lh.data; rh.data];
vertices = {lh.vertices, rh.vertices};
% MNE sorts each hemisphere's vertices (and the data rows with them) when
% they are not increasing.
if any(diff(lh.vertices) <= 0) || any(diff(rh.vertices) <= 0)
  [vertices{1}, il] = sort(lh.vertices);
  [vertices{2}, ir] = sort(rh.vertices);
  stc_check_unique(files{1}, vertices{1});
  stc_check_unique(files{2}, vertices{2});
  data = data([il, numel(il) + ir], :);
end
stc = struct('data', data, 'vertices', {vertices}, 'tmin', lh.tmin, 'tstep', lh.tstep, 'subject', subject);
end

function [kind, files] = stc_find(filename)
% The kind of estimate and its files, as read_source_estimate finds them.
filename = file_plain_name(filename);
stem = filename;
kind = '';
if exist(filename, 'file') == 2
  % The name's ending, as read_source_estimate tells the kind by it.
  tail = regexp(filename, '(-(lh|rh|vl|vol))?\.(stc|w|h5)$', 'match', 'once');
  switch tail
    case {'-vl.stc', '-vol.stc', '-vl.w', '-vol.w'}
      kind = 'volume';
      files = {filename};
      return;
    case {'-lh.stc', '-rh.stc'}
      kind = 'stc';
      stem = filename(1:end - 7);
    case {'-lh.w', '-rh.w'}
      kind = 'w';
      stem = filename(1:end - 5);
    case {'.stc', '.w'}
      base_fail('badArgument', filename, ['a %s file name must end in -lh%s or -rh%s (a hemisphere), ' ...
                'or -vl%s or -vol%s (a volume)'], tail, tail, tail, tail, tail);
    otherwise
      if ~isempty(tail) && strcmp(tail(end - 2:end), '.h5')
        base_fail('wrongKind', filename, 'an HDF5 source estimate: only .stc and .w files are read');
      end
      base_fail('wrongKind', filename, 'not a source-estimate file name (.stc or .w)');
  end
end
stcs = {[stem '-lh.stc'], [stem '-rh.stc']};
ws = {[stem '-lh.w'], [stem '-rh.w']};
have_stc = [exist(stcs{1}, 'file'), exist(stcs{2}, 'file')] == 2;
if all(have_stc) && ~strcmp(kind, 'w')
  kind = 'stc';
  files = stcs;
  return;
end
have_w = [exist(ws{1}, 'file'), exist(ws{2}, 'file')] == 2;
if all(have_w)
  kind = 'w';
  files = ws;
elseif exist([stem '.h5'], 'file') == 2 || exist([stem '-stc.h5'], 'file') == 2
  base_fail('wrongKind', filename, 'an HDF5 source estimate: only .stc and .w files are read');
elseif any(have_stc) || any(have_w)
  both = [stcs, ws];
  there = both([have_stc, have_w]);
  base_fail('fileNotFound', filename, 'a hemisphere is missing: %s is there without its other half', ...
            stc_base(there{1}));
else
  base_fail('fileNotFound', filename, 'no source-estimate files (-lh.stc and -rh.stc, -lh.w and -rh.w)');
end
end

function yes = stc_ends(name, tails)
yes = false;
for k = 1:numel(tails)
  t = tails{k};
  if numel(name) >= numel(t) && strcmp(name(end - numel(t) + 1:end), t)
    yes = true;
    return;
  end
end
end

function name = stc_base(file)
[~, b, e] = fileparts(file);
name = [b e];
end

function h = stc_read_file(file)
% One .stc file: tmin and tstep (ms, float32), the vertex count and
% vertices (uint32), the time count, then the data (float32) time by time;
% all big-endian. The counts are checked against the file's size before
% anything is read; the data come in one fread, decoded natively.
[fid, n] = file_plain_open(file);
try
  h = stc_decode(fid, n, file);
catch err
  fclose(fid);
  rethrow(err);
end
fclose(fid);
end

function h = stc_decode(fid, n, file)
if n < 12
  base_fail('truncated', file, 'the file ends after %d bytes, inside its 12-byte header', n);
end
head = fread(fid, 2, 'float32=>double');
nv = fread(fid, 1, 'uint32=>double');
if n < 16 + 4 * nv
  base_fail('truncated', file, 'the file of %d bytes ends inside its %d vertex numbers', n, nv);
end
vertices = fread(fid, nv, 'uint32=>double');
nt = fread(fid, 1, 'uint32=>double');
% The data words after the header, as MNE counts them (whole words): MNE
% refuses a count that is not a whole number of nv x nt blocks, and reads
% the first block.
words = floor(n / 4) - 4 - nv;
if nv > 0
  if nt == 0
    base_fail('badStructure', file, 'the file has %d vertices but no time points', nv);
  end
  if words < nv * nt
    base_fail('truncated', file, 'the file ends inside its data: %d of %d x %d values', words, nv, nt);
  end
  if mod(words, nv * nt) ~= 0
    base_fail('badStructure', file, 'the file size (%d bytes) does not fit %d vertices x %d times', ...
              n, nv, nt);
  end
end
[data, count] = fread(fid, [nv nt], 'float32=>single');
if count ~= nv * nt || numel(vertices) ~= nv
  base_fail('readFailed', file, 'reading the file failed');
end
h.tmin = head(1) / 1000;
h.tstep = head(2) / 1000;
h.vertices = reshape(vertices, 1, []) + 1;
h.data = reshape(data, nv, nt);
end

function h = stc_read_w(file)
% One .w file: two bytes unused, the vertex count (3 bytes), then a record
% of a vertex number (3 bytes) and its value (float32) for each vertex; all
% big-endian. A .w file holds one time point.
b = file_read_bytes(file);
n = numel(b);
if n < 5
  base_fail('truncated', file, 'the file ends after %d bytes, inside its 5-byte header', n);
end
nv = double(b(3)) * 65536 + double(b(4)) * 256 + double(b(5));
if n < 5 + 7 * nv
  base_fail('truncated', file, 'the file of %d bytes ends inside its %d records', n, nv);
end
rec = reshape(b(6:5 + 7 * nv), 7, nv);
h.vertices = double(rec(1, :)) * 65536 + double(rec(2, :)) * 256 + double(rec(3, :)) + 1;
h.data = single(file_be_values(reshape(rec(4:7, :), [], 1), 0, nv, 'single'));
h.tmin = 0;
h.tstep = 1;
end

function stc_check_unique(file, s)
% S: sorted vertex numbers.
k = find(diff(s) == 0, 1);
if ~isempty(k)
  base_fail('badStructure', file, 'vertex %d appears more than once', s(k) - 1);
end
end
