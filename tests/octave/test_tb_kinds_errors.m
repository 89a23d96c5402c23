function test_tb_kinds_errors()
  % The annotation, digitization, morph-map and BEM-solution readers on
  % files of another kind, cut short or changed in one value each, and
  % their writers on input they must refuse before writing a byte: one row
  % a case, with the zor: identifier and message fragment it must get.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  write = @(name, bytes) tb_write(fullfile(tmp, name), bytes);
  raw = tb_fixture('tb_raw_short.fif');
  annot = tb_fixture('tb_k_orig-annot.fif');
  fids = tb_fixture('tb_k_mri-fiducials.fif');
  morph = tb_fixture('tb_k_a-b-morph.fif');
  bem3 = tb_fixture('tb_k_bem3-bem-sol.fif');
  bem1 = tb_fixture('tb_k_bem1-bem-sol.fif');
  om = tb_fixture('tb_k_om-bem-sol.fif');

  % Files changed in one value each.
  A = tb_bytes(annot);
  [ak, apos] = tb_list(A);
  p = apos(find(ak == 3801, 1)) + 16;   % the channel names' JSON text
  n = double(swapbytes(typecast(A(p - 7:p - 4), 'int32')));
  not_json = write('not_json-annot.fif', setbytes(A, p, ['{' char(A(p + 2:p + n))]));
  few_lists = write('few_lists-annot.fif', setbytes(A, p, pad('[[], ["A"]]', n)));
  S = tb_bytes(bem3);
  [sk, spos] = tb_list(S);
  ids = spos(sk == 3101);
  twice = write('twice-bem-sol.fif', setint(S, ids(2), 1));   % head, brain, brain
  approx = write('approx-bem-sol.fif', setint(S, spos(find(sk == 3111, 1)), 3));
  O = tb_bytes(bem1);
  [ok, opos] = tb_list(O);
  one_head = write('head-bem-sol.fif', setint(O, opos(find(ok == 3101, 1)), 4));
  M = tb_bytes(om);
  [mk, mpos] = tb_list(M);
  p = mpos(find(mk == 206, 1)) + 16;
  n = numel('{"solver": "openmeeg"}');
  other_solver = write('solver-bem-sol.fif', setbytes(M, p, '{"solver": "openmeeX"}'));
  no_solver = write('nosolver-bem-sol.fif', setbytes(M, p, pad('{"solved": "openmeeg"}', n)));
  mne_packed = write('packed-bem-sol.fif', setbytes(M, p, pad('{"solver": "mne"}', n)));
  cut_sol = write('cut-bem-sol.fif', O(1:round(numel(O) / 2)));
  cut_annot = write('cut-annot.fif', A(1:end - 30));
  % A morph-map block without its hemisphere.
  B = tb_bytes(morph);
  [bk, bpos] = tb_list(B);
  p = bpos(find(bk == 3562, 1));
  no_hemi = write('nohemi-morph.fif', setbytes(B, p, be32(3999)));   % its kind changed

  cases = {
    'missing annotations',   @() zor_read_annotations(fullfile(tmp, 'nope-annot.fif')), 'zor:fileNotFound', 'nope-annot.fif'
    'missing dig',           @() zor_read_dig(fullfile(tmp, 'nope.fif')), 'zor:fileNotFound', 'nope.fif'
    'missing fiducials',     @() zor_read_fiducials(fullfile(tmp, 'nope.fif')), 'zor:fileNotFound', 'nope.fif'
    'missing morph map',     @() zor_read_morph_map(fullfile(tmp, 'nope.fif'), 'a', 'b'), 'zor:fileNotFound', 'nope.fif'
    'missing BEM solution',  @() zor_read_bem_solution(fullfile(tmp, 'nope.fif')), 'zor:fileNotFound', 'nope.fif'
    'not a name',            @() zor_read_annotations(42), 'zor:badArgument', 'file name'
    'fiducials as annotations', @() zor_read_annotations(fids), 'zor:wrongKind', 'holds digitized points, not annotations'
    'annotations as dig',    @() zor_read_dig(annot), 'zor:wrongKind', 'holds annotations, not digitized points'
    'BEM as fiducials',      @() zor_read_fiducials(bem3), 'zor:wrongKind', 'holds BEM surfaces, not digitized points'
    'raw as morph map',      @() zor_read_morph_map(raw, 'a', 'b'), 'zor:wrongKind', 'holds a raw recording, not a morph map'
    'surfaces as solution',  @() zor_read_bem_solution(tb_fixture('tb_k_bem3-bem.fif')), 'zor:wrongKind', 'BEM surfaces without a solution matrix'
    'morph map as solution', @() zor_read_bem_solution(morph), 'zor:wrongKind', 'holds a morph map'
    'cut solution',          @() zor_read_bem_solution(cut_sol), 'zor:truncated', 'cut-bem-sol.fif'
    'cut annotations',       @() zor_read_annotations(cut_annot), 'zor:truncated', 'ends inside'
    'channel names not JSON', @() zor_read_annotations(not_json), 'zor:badStructure', 'not a list of name lists'
    'too few name lists',    @() zor_read_annotations(few_lists), 'zor:badStructure', '5 onsets and 2 lists'
    'surface ids',           @() zor_read_bem_solution(twice), 'zor:badStructure', 'ids 4 1 1'
    'one surface not brain', @() zor_read_bem_solution(one_head), 'zor:badStructure', 'the one BEM surface has the id 4'
    'approximation',         @() zor_read_bem_solution(approx), 'zor:badStructure', 'is 3, not linear collocation'
    'unknown solver',        @() zor_read_bem_solution(other_solver), 'zor:badStructure', '''openmeeX'''
    'description',           @() zor_read_bem_solution(no_solver), 'zor:badStructure', 'does not name a solver'
    'packed for mne',        @() zor_read_bem_solution(mne_packed), 'zor:badStructure', '13203, not 162 x 162'
    'morph subjects',        @() zor_read_morph_map(morph, 'zor_a', 'nobody'), 'zor:badArgument', 'from ''zor_a'' to ''nobody'''
    'morph subject type',    @() zor_read_morph_map(morph, 'zor_a', 7), 'zor:badArgument', 'char rows'
    'morph arguments',       @() zor_read_morph_map(morph), 'zor:badArgument', 'call as'
    'morph hemisphere',      @() zor_read_morph_map(no_hemi, 'zor_a', 'zor_b'), 'zor:badStructure', 'lacks its hemisphere'
  };
  tb_error_table(cases);

  % Two Isotrak blocks: MNE's dig reader takes none and warns, its
  % fiducial reader the first.
  F = tb_bytes(fids);
  [fk, fpos] = tb_list(F);
  first = fpos(find(fk == 104, 1));
  last = fpos(find(fk == 105, 1, 'last')) + 20;
  two = write('two-fiducials.fif', [F(1:last) F(first + 1:last) F(last + 1:end)]);
  dig = tb_warns(@() zor_read_dig(two), 'zor:multipleIsotrak', {'two-fiducials.fif', '2 Isotrak blocks'});
  assert(isempty(dig) && isstruct(dig), 'two Isotrak blocks give points');
  [pts, frame] = zor_read_fiducials(two);
  [want, wframe] = zor_read_fiducials(fids);
  assert(isequal(pts, want) && frame == wframe, 'two Isotrak blocks: the first is not read');

  % ---- Writers: refused before a byte is written ----
  a = zor_read_annotations(annot);
  [pts, frame] = zor_read_fiducials(fids);
  surfs = zor_read_bem(tb_fixture('tb_k_bem3-bem.fif'));
  bem = zor_read_bem_solution(bem3);
  out = fullfile(tmp, 'new.fif');
  ann_with = @(f, v) setfield(a, f, v);
  pts_with = @(k, f, v) setfield(pts, {k}, f, v);
  surf_with = @(k, f, v) setfield(surfs, {k}, f, v);
  bem_with = @(f, v) setfield(bem, f, v);
  bad_nn = surf_with(2, 'nn', zeros(3));
  cases = {
    'annotations: not a struct', @() zor_write_annotations(out, 5), 'ann must be a struct'
    'annotations: arguments',    @() zor_write_annotations(out), 'call as'
    'annotations: onset',        @() zor_write_annotations(out, ann_with('onset', [NaN; a.onset(2:end)])), 'annotations.onset'
    'annotations: duration',     @() zor_write_annotations(out, ann_with('duration', -a.duration - 1)), 'annotations.duration'
    'annotations: description',  @() zor_write_annotations(out, ann_with('description', a.description(1:2))), 'annotations.description'
    'annotations: ch_names count', @() zor_write_annotations(out, ann_with('ch_names', a.ch_names(1:2))), 'annotations.ch_names'
    'annotations: ch_names kind', @() zor_write_annotations(out, ann_with('ch_names', num2cell((1:5)'))), 'annotations.ch_names'
    'annotations: orig_time',    @() zor_write_annotations(out, ann_with('orig_time', [1 2 3])), 'ann.orig_time'
    'annotations: microseconds', @() zor_write_annotations(out, ann_with('orig_time', [1 2e6])), 'ann.orig_time'
    'annotations: option',       @() zor_write_annotations(out, a, 'colour', 1), 'unknown option'
    'fiducials: frame name',     @() zor_write_fiducials(out, pts, 'nowhere'), 'coord_frame must be'
    'fiducials: arguments',      @() zor_write_fiducials(out, pts), 'call as'
    'fiducials: fields',         @() zor_write_fiducials(out, rmfield(pts, 'r'), frame), 'kind, ident and r'
    'fiducials: r',              @() zor_write_fiducials(out, pts_with(2, 'r', [1 2]), frame), 'pts(2).r'
    'fiducials: ident',          @() zor_write_fiducials(out, pts_with(3, 'ident', 1.5), frame), 'pts(3).ident'
    'fiducials: other frame',    @() zor_write_fiducials(out, pts, 4), 'pts(1).coord_frame'
    'BEM: not surfaces',         @() zor_write_bem(out, struct('id', 1)), 'surfs must be'
    'BEM: tris',                 @() zor_write_bem(out, surf_with(1, 'tris', surfs(1).tris + 1)), 'surfs(1).tris'
    'BEM: rr',                   @() zor_write_bem(out, surf_with(3, 'rr', NaN(42, 3))), 'surfs(3).rr'
    'BEM: nn',                   @() zor_write_bem(out, bad_nn), 'surfs(2).nn'
    'BEM: np',                   @() zor_write_bem(out, surf_with(1, 'np', 41)), 'surfs(1).np is 41'
    'BEM: sigma',                @() zor_write_bem(out, surf_with(2, 'sigma', [1 2])), 'surfs(2).sigma'
    'solution: not a struct',    @() zor_write_bem_solution(out, surfs), 'bem must be a struct'
    'solution: size',            @() zor_write_bem_solution(out, bem_with('solution', bem.solution(1:end - 1, :))), '126 x 126'
    'solution: solver',          @() zor_write_bem_solution(out, bem_with('solver', 'fast')), 'bem.solver'
    'solution: method',          @() zor_write_bem_solution(out, bem_with('bem_method', 1)), 'bem.bem_method'
    'solution: packed size',     @() zor_write_bem_solution(out, bem_with('solver', 'openmeeg')), 'a vector of'
    'solution: surfaces',        @() zor_write_bem_solution(out, bem_with('surfs', surf_with(1, 'tris', 0 * surfs(1).tris))), 'bem.surfs(1).tris'
  };
  for k = 1:size(cases, 1)
    try
      expect_error(cases{k, 2}, 'zor:badArgument', cases{k, 3});
    catch err
      error('%s: %s', cases{k, 1}, err.message);
    end
    assert(~exist(out, 'file'), '%s: a file was written', cases{k, 1});
    assert(numel(dir(fullfile(tmp, '.new.fif*'))) == 0, '%s: a temporary file was left', cases{k, 1});
  end
  % An existing file stays as it was without 'overwrite'.
  old = write('old-annot.fif', uint8(1:10));
  writers = {@() zor_write_annotations(old, a), @() zor_write_fiducials(old, pts, frame), ...
             @() zor_write_bem(old, surfs), @() zor_write_bem_solution(old, bem)};
  for k = 1:numel(writers)
    expect_error(writers{k}, 'zor:fileExists', 'old-annot.fif');
    assert(isequal(tb_bytes(old), uint8(1:10)), 'writer %d changed an existing file', k);
  end
end

function B = setbytes(B, p, v)
  % Bytes p + 1 ... of B (0-based p) replaced by v.
  B(p + (1:numel(v))) = uint8(v);
end

function B = setint(B, pos, v)
  % The first int32 of the payload of the tag at byte pos set to v.
  B(pos + 16 + (1:4)) = be32(v);
end

function s = pad(s, n)
  % JSON text padded with blanks (which JSON allows) to n characters.
  s = [s(1:end - 1) repmat(' ', 1, n - numel(s)) s(end)];
end

function b = be32(v)
  b = typecast(swapbytes(int32(v)), 'uint8');
end
