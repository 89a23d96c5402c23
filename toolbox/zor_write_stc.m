function files = zor_write_stc(basename, stc, varargin)
% ZOR_WRITE_STC  Write a source estimate as .stc or .w files.
%   files = zor_write_stc(basename, stc, ...) writes STC (a struct with
%   data, vertices, tmin and tstep, as zor_read_stc returns it) as MNE's
%   SourceEstimate.save and VolSourceEstimate.save write it:
%     a surface estimate (vertices {lh, rh}): basename-lh.stc and
%       basename-rh.stc (basename-lh.w and basename-rh.w)
%     a volume estimate (one cell of vertices): basename-vl.stc
%       (basename-vl.w), or basename itself when it already ends in -vl.stc
%       or -vol.stc (-vl.w, -vol.w)
%   files is a cell of the names written. Both halves of a surface estimate
%   appear together, under their names, only when both are complete.
%   The files store the data, tmin and tstep (in ms) as float32 and the
%   vertex numbers 0-based (the struct holds them 1-based), so a read back
%   gives the data rounded to float32 (about 7 significant digits).
%   Options:
%     'ftype'      'stc' (default) or 'w': a .w file holds a single time
%                  point (data nsource x 1) and no times
%     'overwrite'  false (default): an existing file is zor:fileExists
%     'sync'       true (default): each file is synced to the disk before
%                  it takes its name, and the folder after
%   MNE writes vector estimates (data nsource x 3 x ntimes) only as HDF5:
%   they are refused here, as are complex data.
%   Errors: zor:badArgument (an estimate whose data and vertices disagree,
%   vertex numbers out of the format's range, a vector or complex estimate,
%   .w data of more than one time point, a bad option), zor:fileExists,
%   zor:writeFailed. Nothing is written when an error is raised.
%
%   Example:
%     stc = zor_read_stc('sample_audvis-meg-lh.stc');
%     stc.data = abs(stc.data);
%     zor_write_stc('abs-meg', stc);   % abs-meg-lh.stc, abs-meg-rh.stc
%
%   See also ZOR_READ_STC.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_stc(basename, stc, ...)');
end
write_open(basename, true, 'name');
o = write_opts(basename, struct('overwrite', false, 'ftype', 'stc'), varargin);
if ~ischar(o.ftype) || ~any(strcmpi(o.ftype, {'stc', 'w'}))
  base_fail('badArgument', basename, 'ftype must be ''stc'' or ''w''');
end
w = strcmpi(o.ftype, 'w');
[data, vertices, tmin, tstep] = stc_check(basename, stc, w);
if numel(vertices) == 2
  if w
    files = {[basename '-lh.w'], [basename '-rh.w']};
  else
    files = {[basename '-lh.stc'], [basename '-rh.stc']};
  end
  nl = numel(vertices{1});
  rows = {1:nl, nl + 1:size(data, 1)};
else
  if w
    tails = {'-vl.w', '-vol.w'};
  else
    tails = {'-vl.stc', '-vol.stc'};
  end
  files = {basename};
  if ~any(cellfun(@(t) numel(basename) >= numel(t) && strcmp(basename(end - numel(t) + 1:end), t), tails))
    files = {[basename tails{1}]};
  end
  rows = {1:size(data, 1)};
end
contents = cell(1, numel(files));
for k = 1:numel(files)
  if w
    contents{k} = stc_w_bytes(vertices{k}, data(rows{k}, 1));
  else
    contents{k} = stc_bytes(vertices{k}, data(rows{k}, :), tmin, tstep);
  end
end
write_plain(files, o, contents);
end

function [data, vertices, tmin, tstep] = stc_check(file, stc, w)
if ~isstruct(stc) || numel(stc) ~= 1 || ~all(isfield(stc, {'data', 'vertices', 'tmin', 'tstep'}))
  base_fail('badArgument', file, 'stc must be one struct with data, vertices, tmin and tstep');
end
data = stc.data;
vertices = stc.vertices;
if ~isnumeric(data) || ~isreal(data) || issparse(data)
  base_fail('badArgument', file, 'stc.data must be a real, full numeric array');
end
if ndims(data) > 2
  base_fail('badArgument', file, ['stc.data is %s: a vector estimate (nsource x 3 x ntimes), ' ...
            'which MNE writes only as HDF5; .stc and .w files hold one value a source'], ...
            stc_size(data));
end
if ~iscell(vertices) || ~any(numel(vertices) == [1 2])
  base_fail('badArgument', file, ['stc.vertices must be a cell of the vertex numbers: {lh, rh} for a ' ...
            'surface estimate, one cell for a volume']);
end
limit = 2 ^ 32;
if w
  limit = 2 ^ 24;   % the .w format's 3-byte numbers
end
n = 0;
for k = 1:numel(vertices)
  v = vertices{k};
  if isempty(v)
    v = zeros(1, 0);
  end
  if ~isnumeric(v) || ~isreal(v) || (~isempty(v) && ~isvector(v)) || any(v ~= round(v)) || ...
      any(v < 1) || any(v > limit)
    base_fail('badArgument', file, 'stc.vertices{%d} must hold 1-based vertex numbers (whole, 1 to %d)', ...
              k, limit);
  end
  vertices{k} = double(v(:)).';
  n = n + numel(v);
  if w && numel(v) >= limit
    base_fail('badArgument', file, 'a .w file holds fewer than %d vertices, and stc.vertices{%d} has %d', ...
              limit, k, numel(v));
  end
end
if size(data, 1) ~= n
  base_fail('badArgument', file, 'stc.data has %d rows but stc.vertices holds %d vertices', size(data, 1), n);
end
if w && size(data, 2) ~= 1
  base_fail('badArgument', file, 'a .w file holds one time point, and stc.data has %d', size(data, 2));
end
tmin = stc.tmin;
tstep = stc.tstep;
if ~isnumeric(tmin) || ~isscalar(tmin) || ~isreal(tmin) || ~isfinite(tmin) || ...
    ~isnumeric(tstep) || ~isscalar(tstep) || ~isreal(tstep) || ~isfinite(tstep)
  base_fail('badArgument', file, 'stc.tmin and stc.tstep must be finite real numbers (s)');
end
data = double(data);
tmin = double(tmin);
tstep = double(tstep);
end

function t = stc_size(a)
t = sprintf('%d x ', size(a));
t = t(1:end - 3);
end

function b = stc_bytes(vertices, data, tmin, tstep)
% tmin and tstep in ms as float32; the vertex numbers 0-based as uint32
% (below 2^32, so their int32 bytes are the same); the data time by time.
nv = numel(vertices);
v = vertices - 1;
v(v >= 2 ^ 31) = v(v >= 2 ^ 31) - 2 ^ 32;
b = [write_be_bytes([1000 * tmin; 1000 * tstep], 'single'); write_be_bytes(nv, 'int32'); ...
     write_be_bytes(v, 'int32'); write_be_bytes(size(data, 2), 'int32'); write_be_bytes(data, 'single')];
end

function b = stc_w_bytes(vertices, data)
% Two zero bytes, the count as a 3-byte number, then a 3-byte vertex number
% and a float32 value for each vertex.
nv = numel(vertices);
v = vertices(:).' - 1;
rec = zeros(7, nv, 'uint8');
rec(1:3, :) = [floor(v / 65536); mod(floor(v / 256), 256); mod(v, 256)];
rec(4:7, :) = reshape(write_be_bytes(data, 'single'), 4, nv);
b = [uint8([0; 0; floor(nv / 65536); mod(floor(nv / 256), 256); mod(nv, 256)]); rec(:)];
end
