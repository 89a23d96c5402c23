function surf = zor_read_surface(filename)
% ZOR_READ_SURFACE  Read a FreeSurfer surface (lh.white, rh.pial, ...).
%   surf = zor_read_surface(filename) reads the geometry mne.read_surface
%   reads (with read_metadata=True for the volume info): a struct with
%     rr           np x 3 vertex positions, double, in the file's units (mm
%                  for FreeSurfer's surfaces): the float32 values of a
%                  triangle file exactly, a quad file's as MNE scales them
%     tris         ntri x 3 triangles, 1-based vertex numbers, double
%     np, ntri     the counts
%     volume_info  the volume geometry a triangle file holds after its
%                  triangles: a struct with head (1 or 3 numbers), valid,
%                  filename (text), volume (whole numbers), voxelsize,
%                  xras, yras, zras and cras (numbers); [] when the file
%                  holds none (nothing, or a block of another kind, follows)
%   Triangle files (magic 0xFFFFFE) and both quad formats (0xFFFFFF with
%   int16 coordinates in units of 0.01, 0xFFFFFD with float32) are read;
%   each quad becomes two triangles as MNE splits it.
%
%   Errors: zor:fileNotFound, zor:wrongKind (not a FreeSurfer surface),
%   zor:truncated (a file shorter than its counts say), zor:badStructure
%   (negative counts, a triangle naming a vertex the file does not have, a
%   volume info that cannot be parsed), zor:readFailed (the system's read
%   failed), zor:badArgument.
%
%   Example:
%     s = zor_read_surface('subjects/sample/surf/lh.white');
%     trisurf(s.tris, s.rr(:, 1), s.rr(:, 2), s.rr(:, 3));
%
%   See also ZOR_WRITE_SURFACE, ZOR_READ_BEM.
if nargin < 1
  base_fail('badArgument', '', 'call as zor_read_surface(filename)');
end
b = file_read_bytes(filename);
n = numel(b);
if n < 3
  base_fail('truncated', filename, 'the file ends after %d bytes, inside its 3-byte magic number', n);
end
magic = surf_u24(b(1:3));
volume_info = [];
switch magic
  case 16777214   % triangles
    nl = find(b(4:end) == 10, 2);
    if numel(nl) < 2
      base_fail('truncated', filename, 'the file ends inside its two lines of text');
    end
    p = 3 + nl(2);
    if n < p + 8
      base_fail('truncated', filename, 'the file ends before its vertex and triangle counts');
    end
    counts = file_be_values(b, p, 2, 'int32');
    if any(counts < 0)
      base_fail('badStructure', filename, 'negative counts: %d vertices, %d triangles', counts(1), counts(2));
    end
    nv = counts(1);
    nf = counts(2);
    p = p + 8;
    if n < p + 12 * nv + 12 * nf
      base_fail('truncated', filename, 'the file of %d bytes ends before its %d vertices and %d triangles', ...
                n, nv, nf);
    end
    rr = reshape(file_be_values(b, p, 3 * nv, 'single'), 3, nv).';
    tris = reshape(file_be_values(b, p + 12 * nv, 3 * nf, 'int32'), 3, nf).';
    volume_info = surf_volume_info(filename, b, p + 12 * nv + 12 * nf);
  case {16777215, 16777213}   % quads: int16 in 0.01 units, or float32
    if n < 9
      base_fail('truncated', filename, 'the file ends before its vertex and quad counts');
    end
    nv = surf_u24(b(4:6));
    nq = surf_u24(b(7:9));
    w = 2;
    if magic == 16777213
      w = 4;
    end
    if n < 9 + 3 * w * nv + 12 * nq
      base_fail('truncated', filename, 'the file of %d bytes ends before its %d vertices and %d quads', ...
                n, nv, nq);
    end
    if w == 2
      rr = file_be_values(b, 9, 3 * nv, 'int16') / 100;
    else
      rr = file_be_values(b, 9, 3 * nv, 'single');
    end
    rr = reshape(rr, 3, nv).';
    q = reshape(b(9 + 3 * w * nv + (1:12 * nq)), 3, []);
    q = reshape(surf_u24(q), 4, nq).';
    % A quad whose first vertex is even is cut along its 2-4 diagonal, an
    % odd one along 1-3 (FreeSurfer's rule, as MNE applies it).
    even = mod(q(:, 1), 2) == 0;
    first = [q(:, 1:2), q(:, 4)];
    second = [q(:, 3), q(:, 4), q(:, 2)];
    first(~even, :) = q(~even, 1:3);
    second(~even, :) = q(~even, [1 3 4]);
    tris = zeros(2 * nq, 3);
    tris(1:2:end, :) = first;
    tris(2:2:end, :) = second;
  otherwise
    base_fail('wrongKind', filename, 'not a FreeSurfer surface (magic number %d)', magic);
end
bad = find(tris(:) < 0 | tris(:) >= nv, 1);
if ~isempty(bad)
  base_fail('badStructure', filename, 'a triangle names vertex %d (0-based) of a surface of %d vertices', ...
            tris(bad), nv);
end
surf = struct('rr', rr, 'tris', tris + 1, 'np', nv, 'ntri', size(tris, 1), 'volume_info', []);
surf.volume_info = volume_info;
end

function v = surf_u24(b)
% Three-byte big-endian numbers: the rows of B taken in threes (a column
% of 3 bytes, or 3 x n).
b = double(reshape(b, 3, []));
v = (b(1, :) * 65536 + b(2, :) * 256 + b(3, :)).';
end

function info = surf_volume_info(file, b, p)
% The volume info after a triangle file's triangles: a head of one int32
% (20) or three (2 0 20), then eight lines 'key = value'. Anything else (no
% bytes, or a block of another kind) is no volume info.
info = [];
n = numel(b);
if n < p + 4
  return;
end
head = file_be_values(b, p, 1, 'int32');
if head ~= 20
  if n < p + 12
    return;
  end
  head = file_be_values(b, p, 3, 'int32');
  if ~isequal(head, [2; 0; 20])
    return;
  end
end
rest = char(b(p + 4 * numel(head) + 1:end).');
keys = {'valid', 'filename', 'volume', 'voxelsize', 'xras', 'yras', 'zras', 'cras'};
breaks = find(rest == 10);
info = struct('head', head.');
start = 1;
for k = 1:numel(keys)
  if k <= numel(breaks)
    line = rest(start:breaks(k) - 1);
    start = breaks(k) + 1;
  else
    line = rest(start:end);
    start = numel(rest) + 1;
  end
  eq = find(line == '=');
  if numel(eq) ~= 1 || ~strcmp(strtrim(line(1:eq - 1)), keys{k})
    base_fail('badStructure', file, 'the volume info after the triangles has no line ''%s = ...''', keys{k});
  end
  value = strtrim(line(eq + 1:end));
  if k > 2
    [num, count, msg] = sscanf(value, '%f');
    if ~isempty(msg) || count == 0 || (k == 3 && any(num ~= round(num)))
      base_fail('badStructure', file, 'the volume info''s %s is not a list of numbers: ''%s''', keys{k}, value);
    end
    value = num.';
  end
  info.(keys{k}) = value;
end
end
