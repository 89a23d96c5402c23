function test_tb_anatomy_errors()
  % The anatomy readers on files of another kind, damaged files and
  % hand-built files that break one rule each: one row a case, with the zor:
  % identifier and message fragment it must get. Also the sparse layouts
  % that MNE writes rarely or never (column-compressed, and the old layout
  % with little-endian pointers), hand-built and read by both sides.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  write = @(name, bytes) tb_write(fullfile(tmp, name), bytes);
  raw = tb_fixture('tb_raw_short.fif');
  bem = tb_fixture('tb_bem3-bem.fif');
  srcf = tb_fixture('tb_surf-src.fif');
  fwdf = tb_fixture('tb_free-fwd.fif');
  B = tb_bytes(bem);
  F = tb_bytes(fwdf);
  [fk, fpos] = tb_list(F);
  head = [B(1:36) fiff_tag(101, 3, be32(-1))];   % file id and directory pointer

  % Hand-built surfaces: a tetrahedron without one of its faces (three of
  % its vertices are corners of two triangles only).
  rr = [0 0 0; 1 0 0; 0 1 0; 0 0 1] * 0.01;
  tris = [1 3 2; 1 2 4; 2 3 4];
  base = {tag_i(3101, 4), tag_i(3103, 4), tag_i(3104, 3), mat_f(3105, rr)};
  defect = write('defect.fif', [head blk(310, blk(311, [base{:} mat_i(3106, tris)]))]);
  outside = write('outside.fif', [head blk(310, blk(311, [base{:} mat_i(3106, [1 3 2; 1 2 5; 2 3 4])]))]);
  wrong_np = write('wrong_np.fif', [head blk(310, blk(311, [tag_i(3103, 5) tag_i(3104, 3) mat_f(3105, rr) mat_i(3106, tris)]))]);
  closed = write('closed.fif', [head blk(310, blk(311, [tag_i(3103, 4) tag_i(3104, 4) mat_f(3105, rr) ...
                                                         mat_i(3106, [tris; 1 4 3])]))]);
  no_tris = write('no_tris.fif', [head blk(310, blk(311, [base{:}]))]);
  empty_bem = write('empty_bem.fif', [head blk(310, tag_i(3112, 5))]);

  % Hand-built discrete source spaces.
  pts = {tag_i(3506, 5), tag_i(3512, 4), mat_f(3510, rr), mat_f(3511, repmat([0 0 1], 4, 1))};
  space = @(type, more) [head blk(351, [tag_i(3518, type) pts{:} more])];
  unknown = write('unknown.fif', space(7, []));
  short_sel = write('short_sel.fif', space(3, [tag_i(3513, [1 1 0]) tag_i(3514, 2)]));
  no_mri = write('no_mri.fif', space(2, [tag_i(3513, [1 1 0 1]) tag_i(3514, 3)]));
  sel = [tag_i(3513, [1 1 0 1]) tag_i(3514, 3)];
  % Upper-triangle distances, as (row, column, value), 1-based.
  ij = [1 1 0; 1 2 0.01; 1 4 0.0125; 2 4 0.01; 3 4 0.02; 2 3 0.014];
  ccs = write('ccs.fif', space(3, [sel sp_tag(3599, ij, 4, 4, 'ccs') mat_f(3600, 0.05)]));
  rcs = write('rcs.fif', space(3, [sel sp_tag(3599, ij, 4, 4, 'rcs') mat_f(3600, 0.05)]));
  old = write('old.fif', space(3, [sel sp_tag(3599, ij, 4, 4, 'old') mat_f(3600, 0.05)]));
  bad_ptr = write('bad_ptr.fif', space(3, [sel sp_tag(3599, ij, 4, 4, 'badptr') mat_f(3600, 0.05)]));
  bad_size = write('bad_size.fif', space(3, [sel sp_tag(3599, ij, 4, 5, 'ccs') mat_f(3600, 0.05)]));

  % Forward solutions damaged in one value each.
  last_npoints = fpos(find(fk == 3512, 1, 'last'));
  few = write('few_sources.fif', setint(F, last_npoints, 999));
  meth = F;
  for p = fpos(fk == 3522)
    meth = setint(meth, p, 7);
  end
  methods_ = write('methods.fif', meth);
  frames = write('frames.fif', setint(F, fpos(find(fk == 222, 1)), 1));
  % A head-to-MRI transform (turned round on reading) that is singular.
  sing = setint(setint(F, fpos(find(fk == 222, 1)), 4), fpos(find(fk == 222, 1)) + 4, 5);
  sing(fpos(find(fk == 222, 1)) + 16 + (9:56)) = 0;
  singular = write('singular.fif', sing);
  % The last orientation, frame and row-count tags are the EEG part's (the
  % frames of both parts come after those of the source spaces).
  ori = write('ori.fif', setint(F, fpos(find(fk == 3521, 1, 'last')), 1));
  fr = find(fk == 3506);
  dev = write('device.fif', setint(setint(F, fpos(fr(end)), 1), fpos(fr(end - 1)), 1));
  nrow = write('nrow.fif', setint(F, fpos(find(fk == 3504, 1, 'last')), 5));
  cut_fwd = write('cut_fwd.fif', F(1:round(numel(F) * 0.6)));
  cut_bem = write('cut_bem.fif', B(1:end - 100));
  G = tb_bytes(tb_fixture('tb_big-fwd.fif'));
  [gk, gpos] = tb_list(G);
  cut_sol = write('cut_sol.fif', G(1:gpos(find(gk == 3520, 1)) + 2e6));

  cases = {
    'missing file',        @() zor_read_bem(fullfile(tmp, 'nope-bem.fif')), 'zor:fileNotFound', 'nope-bem.fif'
    'missing file (src)',  @() zor_read_source_spaces(fullfile(tmp, 'nope.fif')), 'zor:fileNotFound', 'no such file'
    'missing file (fwd)',  @() zor_read_forward(fullfile(tmp, 'nope.fif')), 'zor:fileNotFound', 'no such file'
    'not a name',          @() zor_read_source_spaces(42), 'zor:badArgument', 'file name'
    'raw as BEM',          @() zor_read_bem(raw), 'zor:wrongKind', 'holds a raw recording'
    'BEM as source space', @() zor_read_source_spaces(bem), 'zor:wrongKind', 'holds BEM surfaces, not source spaces'
    'source as forward',   @() zor_read_forward(srcf), 'zor:wrongKind', 'holds source spaces, not a forward'
    'forward as BEM',      @() zor_read_bem(fwdf), 'zor:wrongKind', 'a forward solution, not BEM'
    'raw as forward',      @() zor_read_forward(raw), 'zor:wrongKind', 'a raw recording'
    'cut BEM',             @() zor_read_bem(cut_bem), 'zor:truncated', 'cut_bem.fif'
    'cut forward',         @() zor_read_forward(cut_fwd), 'zor:truncated', 'ends inside'
    'cut in a big solution', @() zor_read_forward(cut_sol), 'zor:truncated', 'kind 3520'
    'defects, no normals', @() zor_read_bem(defect), 'zor:badStructure', '3 of 4 vertices'
    'triangle outside',    @() zor_read_bem(outside), 'zor:badStructure', 'outside 1..4'
    'vertex count',        @() zor_read_bem(wrong_np), 'zor:badStructure', 'vertex matrix'
    'no triangles',        @() zor_read_bem(no_tris), 'zor:badStructure', 'triangle tag is missing'
    'unknown space type',  @() zor_read_source_spaces(unknown), 'zor:badStructure', 'unknown type (7)'
    'short selection',     @() zor_read_source_spaces(short_sel), 'zor:badStructure', '3 entries for 4 points'
    'volume without MRI',  @() zor_read_source_spaces(no_mri), 'zor:badStructure', 'parent MRI'
    'sparse pointers',     @() zor_read_source_spaces(bad_ptr), 'zor:badStructure', 'pointers'
    'sparse size',         @() zor_read_source_spaces(bad_size), 'zor:badStructure', 'payload'
    'sources and columns', @() zor_read_forward(few), 'zor:badStructure', '999 sources'
    'no MEG or EEG part',  @() zor_read_forward(methods_), 'zor:badStructure', 'neither'
    'MRI transform',       @() zor_read_forward(frames), 'zor:badStructure', 'MRI and head'
    'singular transform',  @() zor_read_forward(singular), 'zor:badStructure', 'head-to-MRI transform cannot be turned round'
    'MEG and EEG differ',  @() zor_read_forward(ori), 'zor:badStructure', 'do not match'
    'device frame',        @() zor_read_forward(dev), 'zor:badStructure', 'not head or MRI'
    'row count',           @() zor_read_forward(nrow), 'zor:badStructure', 'says 5 x'
  };
  tb_error_table(cases);

  % A BEM block without surfaces holds none (MNE reads an empty list).
  s = zor_read_bem(empty_bem);
  assert(isstruct(s) && isempty(s), 'a BEM block without surfaces');
  % The whole tetrahedron has no defects: its normals are computed, as
  % MNE computes them, and the defaults fill id and conductivity.
  s = zor_read_bem(closed);
  m = mne_read('bem', closed, 'mne_read_anatomy.py');
  assert(~s.normals_stored && s.id == -1 && s.sigma == 1 && s.coord_frame == 5, 'tetrahedron defaults');
  assert(max(max(abs(s.nn - m.item1.nn))) < 1e-15 && isequal([s.id s.sigma], [m.item1.id m.item1.sigma]), ...
         'tetrahedron normals or defaults differ from MNE''s');

  % Sparse layouts: both sides read the same distances, and they are the
  % stored upper triangle made symmetric.
  D = full(sparse(ij(:, 1), ij(:, 2), single(ij(:, 3)), 4, 4));
  D = double(D + D');
  for file = {ccs, rcs, old}
    s = zor_read_source_spaces(file{1});
    m = mne_read('src', file{1}, 'mne_read_anatomy.py');
    [~, name] = fileparts(file{1});
    assert(isequal(full(s.dist), D), '%s: distances', name);
    assert(isequal(full(s.dist), full(m.item1.dist)), '%s: distances differ from MNE''s', name);
    assert(isequal(s.vertno, [1 2 4]) && s.nuse == 3, '%s: selection', name);
  end
end

function b = blk(kind, tags)
  b = [fiff_tag(104, 3, be32(kind)) tags fiff_tag(105, 3, be32(kind))];
end

function t = tag_i(kind, v)
  t = fiff_tag(kind, 3, be32(v));
end

function t = mat_f(kind, M)
  % A dense float matrix: row-major elements, then the dimensions
  % innermost first and their count.
  v = M';
  t = fiff_tag(kind, 1073741828, [befloat(v(:)') be32([size(M, 2) size(M, 1) 2])]);
end

function t = mat_i(kind, M)
  v = M';
  t = fiff_tag(kind, 1073741827, [be32(v(:)') be32([size(M, 2) size(M, 1) 2])]);
end

function t = sp_tag(kind, ij, nrow, ncol, how)
  % A sparse float matrix of entries (row, column, value), compressed by
  % columns ('ccs') or rows ('rcs'); 'old' is column coding with
  % little-endian pointers and indices after the first nrow + 1; 'badptr'
  % has a pointer that goes backwards. ncol may differ from the entries'
  % extent (to break the size).
  n = size(ij, 1);
  if strcmp(how, 'rcs')
    [~, o] = sortrows(ij(:, [1 2]));
    ind = ij(o, 2) - 1;
    ptr = [0 cumsum(accumarray(ij(:, 1), 1, [nrow 1]))'];
    code = 1075838980;
  else
    [~, o] = sortrows(ij(:, [2 1]));
    ind = ij(o, 1) - 1;
    ptr = [0 cumsum(accumarray(ij(:, 2), 1, [max(ij(:, 2)) 1]))'];
    code = 1074790404;
  end
  vals = befloat(ij(o, 3)');
  ib = be32(ind');
  pb = be32(ptr);
  if strcmp(how, 'old')
    keep = 4 * (nrow + 1);
    ib = [ib(1:keep) typecast(int32(ind(nrow + 2:end)'), 'uint8')];
    pb = typecast(int32(ptr), 'uint8');
  elseif strcmp(how, 'badptr')
    pb = be32(ptr([1 3 2 4:end]));
  end
  t = fiff_tag(kind, code, [vals ib pb be32([n nrow ncol 2])]);
end

function B = setint(B, pos, v)
  % The first int32 of the payload of the tag at byte pos (0-based).
  B(pos + 17:pos + 20) = be32(v);
end

function b = be32(v)
  b = typecast(swapbytes(int32(v(:)')), 'uint8');
end

function b = befloat(v)
  b = typecast(swapbytes(single(v(:)')), 'uint8');
end
