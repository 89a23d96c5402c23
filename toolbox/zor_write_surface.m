function zor_write_surface(filename, rr, tris, varargin)
% ZOR_WRITE_SURFACE  Write a FreeSurfer surface in the triangle format.
%   zor_write_surface(filename, rr, tris, ...) writes the np x 3 vertex
%   positions RR (in the units wanted in the file: mm for FreeSurfer) and
%   the ntri x 3 triangles TRIS (1-based vertex numbers) as
%   mne.write_surface writes them: magic 0xFFFFFE, a line of text (the
%   create stamp) and an empty line, the counts, the positions as float32
%   and the triangles 0-based as int32, all big-endian, then the volume
%   info when one is given.
%   Options:
%     'volume_info'   a struct as zor_read_surface returns it (head,
%                     valid, filename, volume, voxelsize, xras, yras, zras,
%                     cras), written as MNE writes it (numbers with 10
%                     significant digits); [] (default) for none
%     'create_stamp'  the line of text ('' by default; one line)
%     'overwrite'     false (default): an existing file is zor:fileExists
%     'sync'          true (default): the file is synced to the disk before
%                     it takes its name, and the folder after
%   The positions are stored as float32: a read back gives them rounded.
%   Errors: zor:badArgument (positions not finite or not np x 3, triangles
%   not whole 1-based numbers of those vertices, a volume info without its
%   fields), zor:fileExists, zor:writeFailed. Nothing is written when an
%   error is raised.
%
%   Example:
%     s = zor_read_surface('lh.white');
%     zor_write_surface('lh.smooth', s.rr * 1.01, s.tris, 'volume_info', s.volume_info);
%
%   See also ZOR_READ_SURFACE.
if nargin < 3
  base_fail('badArgument', '', 'call as zor_write_surface(filename, rr, tris, ...)');
end
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false, 'volume_info', [], 'create_stamp', ''), varargin);
if ~isnumeric(rr) || ~isreal(rr) || issparse(rr) || ndims(rr) ~= 2 || size(rr, 2) ~= 3 || any(~isfinite(rr(:)))
  base_fail('badArgument', filename, 'rr must be a finite real np x 3 matrix');
end
nv = size(rr, 1);
if ~isnumeric(tris) || ~isreal(tris) || issparse(tris) || ndims(tris) ~= 2 || size(tris, 2) ~= 3 || ...
    any(tris(:) ~= round(tris(:))) || any(tris(:) < 1) || any(tris(:) > nv)
  base_fail('badArgument', filename, 'tris must be an ntri x 3 matrix of vertex numbers 1 to %d', nv);
end
if nv >= 2 ^ 31 || size(tris, 1) >= 2 ^ 31
  base_fail('badArgument', filename, 'a surface holds fewer than 2^31 vertices and triangles');
end
stamp = o.create_stamp;
if ~ischar(stamp) || (~isempty(stamp) && size(stamp, 1) ~= 1) || any(stamp == 10) || any(stamp == 13)
  base_fail('badArgument', filename, 'create_stamp must be one line of text');
end
tail = surf_volume_bytes(filename, o.volume_info);
t = double(tris) - 1;
bytes = [uint8([255; 255; 254]); uint8(stamp(:)); uint8([10; 10]); write_be_bytes([nv; size(tris, 1)], 'int32'); ...
         write_be_bytes(double(rr).', 'single'); write_be_bytes(t.', 'int32'); tail];
write_plain({filename}, o, {bytes});
end

function b = surf_volume_bytes(file, info)
b = zeros(0, 1, 'uint8');
if isempty(info) || (isstruct(info) && isempty(fieldnames(info)))
  return;
end
keys = {'head', 'valid', 'filename', 'volume', 'voxelsize', 'xras', 'yras', 'zras', 'cras'};
if ~isstruct(info) || numel(info) ~= 1 || ~all(isfield(info, keys)) || numel(fieldnames(info)) ~= numel(keys)
  base_fail('badArgument', file, 'volume_info must be a struct with the fields %s', strjoin(keys, ', '));
end
head = info.head;
if ~isnumeric(head) || ~(isequal(head(:), 20) || isequal(head(:), [2; 0; 20]))
  base_fail('badArgument', file, 'volume_info.head must be 20 or [2 0 20]');
end
for k = 2:3
  v = info.(keys{k});
  if ~ischar(v) || size(v, 1) > 1 || any(v == 10)
    base_fail('badArgument', file, 'volume_info.%s must be one line of text', keys{k});
  end
end
text = sprintf('valid = %s\nfilename = %s\n', info.valid, info.filename);
v = info.volume;
if ~isnumeric(v) || numel(v) ~= 3 || any(v(:) ~= round(v(:))) || any(~isfinite(v(:)))
  base_fail('badArgument', file, 'volume_info.volume must be three whole numbers');
end
text = [text, sprintf('volume = %d %d %d\n', v)];
for k = 5:9
  v = info.(keys{k});
  if ~isnumeric(v) || ~isreal(v) || numel(v) ~= 3 || any(~isfinite(v(:)))
    base_fail('badArgument', file, 'volume_info.%s must be three finite numbers', keys{k});
  end
  % MNE pads the key to six characters and writes 10 significant digits.
  text = [text, sprintf('%-6s = %.10g %.10g %.10g\n', keys{k}, double(v))]; %#ok<AGROW>
end
b = [write_be_bytes(head, 'int32'); uint8(text(:))];
end
