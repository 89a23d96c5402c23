function test_tb_write_anatomy_errors()
  % The anatomy writers refuse bad input before any byte is written: a
  % table of calls, each raising its error with a message that names the
  % field at fault, and each leaving the folder as it was (no file, no
  % temporary file). Then a write that fails half-way (a full disk,
  % simulated by ZOR_WRITE_FAULT) keeps the old file whole.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  at = @(name) fullfile(tmp, name);
  surf = zor_read_source_spaces(tb_fixture('tb_surf-src.fif'));
  vol = zor_read_source_spaces(tb_fixture('tb_vol-src.fif'));
  out = at('x-src.fif');
  existing = at('old-src.fif');
  copyfile(tb_fixture('tb_discrete-src.fif'), existing);
  set2 = @(f, v) setfield(surf, {2}, f, v);
  setv = @(f, v) setfield(vol, f, v);
  ws = @(s, varargin) zor_write_source_spaces(out, s, varargin{:});
  big_tris = surf(1).tris;
  big_tris(5, 2) = surf(1).np + 1;
  inuse = surf(2).inuse;
  inuse(1) = ~inuse(1);
  nb = vol.neighbor_vert;
  nb{4} = [nb{4} -1];
  fwd = zor_read_forward(tb_fixture('tb_free-fwd.fif'));
  fout = at('x-fwd.fif');
  wf = @(f) zor_write_forward(fout, f);
  setf = @(field, v) setfield(fwd, field, v);
  seti = @(field, v) setfield(fwd, 'info', setfield(fwd.info, field, v));
  stim = fwd.info.chs;
  stim(40).kind = 3;                 % EEG 004 made a stimulus channel
  loc11 = fwd.info.chs;
  loc11(3).loc = zeros(11, 1);
  ftris = fwd.src(1).tris;
  ftris(2, 3) = 0;
  names = fwd.ch_names;
  names{5} = 'MEG 9999';
  cases = {
    'src: not a struct', @() ws({surf}), 'zor:badArgument', 'src must be a struct array'
    'src: no points', @() ws(rmfield(surf, 'rr')), 'zor:badArgument', 'src(1) lacks the field rr'
    'src: an unknown type', @() ws(set2('type', 'cortex')), 'zor:badArgument', 'src(2).type'
    'src: rr of 2 columns', @() ws(set2('rr', surf(2).rr(:, 1:2))), 'zor:badArgument', 'src(2).rr must be a real'
    'src: complex normals', @() ws(set2('nn', complex(surf(2).nn))), 'zor:badArgument', 'src(2).nn'
    'src: np against rr', @() ws(set2('np', surf(2).np + 1)), 'zor:badArgument', 'src(2).rr'
    'src: a short selection', @() ws(set2('inuse', surf(2).inuse(2:end))), 'zor:badArgument', 'src(2).inuse'
    'src: nuse against the selection', @() ws(set2('inuse', inuse)), 'zor:badArgument', 'src(2).nuse is'
    'src: a triangle past the points', @() ws(setfield(surf, {1}, 'tris', big_tris)), 'zor:badArgument', 'src(1).tris'
    'src: use triangles of 2 columns', @() ws(set2('use_tris', surf(2).use_tris(:, 1:2))), 'zor:badArgument', 'src(2).use_tris'
    'src: a short nearest list', @() ws(set2('nearest', surf(2).nearest(2:end))), 'zor:badArgument', 'src(2).nearest must'
    'src: nearest without distances', @() ws(set2('nearest_dist', [])), 'zor:badArgument', 'src(2).nearest_dist'
    'src: dense distances', @() ws(set2('dist', full(surf(2).dist))), 'zor:badArgument', 'src(2).dist must be'
    'src: distances without a limit', @() ws(set2('dist_limit', [])), 'zor:badArgument', 'src(2).dist_limit'
    'src: a subject of numbers', @() ws(set2('subject_his_id', 7)), 'zor:badArgument', 'src(2).subject_his_id'
    'src: an id of text', @() ws(set2('id', 'left')), 'zor:badArgument', 'src(2).id'
    'vol: no shape', @() ws(setv('shape', [])), 'zor:badArgument', 'src(1).shape'
    'vol: a 3 x 3 transform', @() ws(setv('vox_mri_t', setfield(vol.vox_mri_t, 'trans', eye(3)))), 'zor:badArgument', 'src(1).vox_mri_t'
    'vol: no MRI width', @() ws(setv('mri_width', [])), 'zor:badArgument', 'src(1).mri_width'
    'vol: an interpolator of other size', @() ws(setv('interpolator', vol.interpolator(2:end, :))), 'zor:badArgument', 'src(1).interpolator'
    'vol: neighbours of other count', @() ws(setv('neighbor_vert', nb(2:end))), 'zor:badArgument', 'src(1).neighbor_vert must'
    'vol: a neighbour below 0', @() ws(setv('neighbor_vert', nb)), 'zor:badArgument', 'src(1).neighbor_vert{4}'
    'src: env of text', @() ws(surf, 'env', 'here'), 'zor:badArgument', 'env must be a struct'
    'src: an unknown option', @() ws(surf, 'patch', true), 'zor:badArgument', 'unknown option'
    'src: an existing file', @() zor_write_source_spaces(existing, surf), 'zor:fileExists', 'old-src.fif'
    'src: a missing folder', @() zor_write_source_spaces(at('none/x-src.fif'), surf), 'zor:badArgument', 'does not exist'
    'fwd: not a struct', @() wf({fwd}), 'zor:badArgument', 'fwd must be a struct'
    'fwd: no solution', @() wf(rmfield(fwd, 'sol')), 'zor:badArgument', 'fwd must be a struct'
    'fwd: an unknown orientation', @() wf(setf('source_ori', 'loose')), 'zor:badArgument', 'fwd.source_ori'
    'fwd: free and surface-oriented', @() wf(setf('surf_ori', true)), 'zor:badArgument', 'fwd.surf_ori is true'
    'fwd: a solution of fixed width', @() wf(setf('source_ori', 'fixed')), 'zor:badArgument', 'fwd.sol must be a real 42 x 588'
    'fwd: a complex solution', @() wf(setf('sol', complex(fwd.sol))), 'zor:badArgument', 'fwd.sol must be'
    'fwd: a solution of integers', @() wf(setf('sol', int32(fwd.sol))), 'zor:badArgument', 'fwd.sol must be'
    'fwd: a gradient of other width', @() wf(setf('sol_grad', fwd.sol)), 'zor:badArgument', 'fwd.sol_grad'
    'fwd: nsource against the spaces', @() wf(setf('nsource', fwd.nsource - 1)), 'zor:badArgument', 'fwd.nsource is'
    'fwd: a frame of the device', @() wf(setf('coord_frame', 1)), 'zor:badArgument', 'fwd.coord_frame'
    'fwd: a head-to-MRI transform', @() wf(setf('mri_head_t', struct('from', 4, 'to', 5, 'trans', eye(4)))), 'zor:badArgument', 'fwd.mri_head_t'
    'fwd: a singular transform', @() wf(setf('mri_head_t', struct('from', 5, 'to', 4, 'trans', zeros(4)))), 'zor:badArgument', 'fwd.mri_head_t'
    'fwd: a row not in the info', @() wf(setf('ch_names', names)), 'zor:badArgument', 'MEG 9999'
    'fwd: a row of a stimulus channel', @() wf(seti('chs', stim)), 'zor:badArgument', 'EEG 004, which is neither'
    'fwd: a channel loc of 11 values', @() wf(seti('chs', loc11)), 'zor:badArgument', 'info.chs(3).loc'
    'fwd: no device transform', @() wf(seti('dev_head_t', [])), 'zor:badArgument', 'neither dev_head_t nor ctf_head_t'
    'fwd: a measurement id of text', @() wf(seti('meas_id', 'x')), 'zor:badArgument', 'fwd.info.meas_id'
    'fwd: an MRI file of numbers', @() wf(seti('mri_file', 3)), 'zor:badArgument', 'fwd.info.mri_file'
    'fwd: a triangle naming point 0', @() wf(setf('src', setfield(fwd.src, {1}, 'tris', ftris))), 'zor:badArgument', 'fwd.src(1).tris'
    'fwd: spaces of the device frame', @() wf(setf('src', setfield(fwd.src, {2}, 'coord_frame', 1))), 'zor:badArgument', 'fwd.src(2).coord_frame'
    'fwd: an unknown option', @() zor_write_forward(fout, fwd, 'surf_ori', true), 'zor:badArgument', 'unknown option'
    'fwd: an existing file', @() zor_write_forward(existing, fwd), 'zor:fileExists', 'old-src.fif'
  };
  before = listing(tmp);
  for i = 1:size(cases, 1)
    tb_error_table(cases(i, :));
    assert(isequal(listing(tmp), before), '%s: the folder changed', cases{i, 1});
  end

  % A disk that fills up half-way through an overwrite (past the source
  % spaces of a forward: inside its solution, written whole or, for the
  % large one, a slice at a time; a gzipped file's limit counts the
  % compressed bytes on the disk): the old file stays whole and nothing
  % else is left.
  big = zor_read_forward(tb_fixture('tb_big-fwd.fif'));   % 4.4 MB: two slices (4.2 MB, then 0.3 MB)
  writes = {
    'source spaces', existing, @() zor_write_source_spaces(existing, surf, 'overwrite', true), '5000'
    'gzipped source spaces', [existing '.gz'], @() zor_write_source_spaces([existing '.gz'], surf, 'overwrite', true), '5000'
    'forward, in its solution', existing, @() zor_write_forward(existing, fwd, 'overwrite', true), '400000'
    'gzipped forward', [existing '.gz'], @() zor_write_forward([existing '.gz'], fwd, 'overwrite', true), '200000'
    'large forward, in its second slice', existing, @() zor_write_forward(existing, big, 'overwrite', true), '4300000'
  };
  copyfile(existing, [existing '.gz']);
  for i = 1:size(writes, 1)
    [what, file, call, nbytes] = writes{i, :};
    keep = tb_bytes(file);
    here = listing(tmp);
    faulty(what, 'ZOR_WRITE_FAULT', nbytes, call);
    assert(isequal(tb_bytes(file), keep), '%s: the old file changed', what);
    assert(isequal(listing(tmp), here), '%s: a file was left behind', what);
  end
end

function names = listing(folder)
  d = dir(folder);
  names = sort({d.name});
end

function faulty(what, var, value, call)
  % CALL must fail as a full disk does while VAR is set to VALUE.
  setenv(var, value);
  restore = onCleanup(@() setenv(var, ''));
  try
    call();
  catch err
    assert(strcmp(err.identifier, 'zor:writeFailed'), '%s: %s (%s)', what, err.identifier, err.message);
    return;
  end
  error('%s: the write did not fail', what);
end
