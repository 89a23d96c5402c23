function bytes = write_bem_surfs(surfs, file, what)
% WRITE_BEM_SURFS  The surface blocks of a BEM file as MNE writes them
%   (its _write_bem_surfaces_block): for each surface of SURFS (a struct
%   array as zor_read_bem returns it) the conductivity as a float, the id,
%   frame and counts as integers, the vertices as a float matrix, the
%   triangles (1-based) as an integer matrix and the normals, where given,
%   as a float matrix. Refuses surfaces that cannot be written
%   (zor:badArgument naming WHAT, such as 'surfs(2).rr', and the field)
%   before anything is made.
if ~isstruct(surfs) || isempty(surfs) || ~all(isfield(surfs, {'id', 'sigma', 'coord_frame', 'rr', 'tris'}))
  base_fail('badArgument', file, '%s must be a struct array of surfaces with id, sigma, coord_frame, rr and tris', what);
end
K = base_kinds();
int = K.type.int;
fmat = bitor(K.type.matrix, K.type.float);
imat = bitor(K.type.matrix, K.type.int);
pieces = cell(1, numel(surfs));
for k = 1:numel(surfs)
  s = surfs(k);
  at = sprintf('%s(%d)', what, k);
  write_check_int(s, {'id', 'coord_frame'}, file, at);
  if ~isnumeric(s.sigma) || ~isscalar(s.sigma) || ~isreal(s.sigma) || ~isfinite(s.sigma)
    base_fail('badArgument', file, '%s.sigma must be a finite number', at);
  end
  rr = s.rr;
  np = size(rr, 1);
  if ~isnumeric(rr) || ~isreal(rr) || ndims(rr) ~= 2 || size(rr, 2) ~= 3 || np < 1 || any(~isfinite(rr(:)))
    base_fail('badArgument', file, '%s.rr must be an n x 3 matrix of finite positions', at);
  end
  tris = s.tris;
  ntri = size(tris, 1);
  if ~isnumeric(tris) || ~isreal(tris) || ndims(tris) ~= 2 || size(tris, 2) ~= 3 || ntri < 1 ...
     || any(tris(:) ~= round(tris(:))) || any(tris(:) < 1) || any(tris(:) > np)
    base_fail('badArgument', file, '%s.tris must be an n x 3 matrix of vertex numbers in 1..%d', at, np);
  end
  if isfield(s, 'np') && ~isempty(s.np) && ~isequal(double(s.np), np)
    base_fail('badArgument', file, '%s.np is %g, but rr has %d rows', at, double(s.np(1)), np);
  end
  if isfield(s, 'ntri') && ~isempty(s.ntri) && ~isequal(double(s.ntri), ntri)
    base_fail('badArgument', file, '%s.ntri is %g, but tris has %d rows', at, double(s.ntri(1)), ntri);
  end
  nn = [];
  if isfield(s, 'nn')
    nn = s.nn;
  end
  if ~isempty(nn) && (~isnumeric(nn) || ~isreal(nn) || ~isequal(size(nn), [np 3]) || any(~isfinite(nn(:))))
    base_fail('badArgument', file, '%s.nn must be [] or a %d x 3 matrix of finite normals', at, np);
  end
  inner = [write_tag(K.tag.bem_sigma, K.type.float, double(s.sigma)), ...
           write_tag(K.tag.bem_surf_id, int, double(s.id)), ...
           write_tag(K.tag.mne_coord_frame, int, double(s.coord_frame)), ...
           write_tag(K.tag.bem_surf_nnode, int, np), ...
           write_tag(K.tag.bem_surf_ntri, int, ntri), ...
           write_tag(K.tag.bem_surf_nodes, fmat, double(rr)), ...
           write_tag(K.tag.bem_surf_triangles, imat, double(tris))];
  if ~isempty(nn)
    inner = [inner, write_tag(K.tag.bem_surf_normals, fmat, double(nn))];
  end
  pieces{k} = write_block(K.block.bem_surf, inner);
end
bytes = [pieces{:}];
end
