function test_tb_write_inverse()
  % zor_write_inverse judged by MNE-Python: operators MNE wrote (loose,
  % fixed, free, volume; a diagonal noise covariance; MEG, EEG, both; with
  % and without depth), read by zor_read_inverse and written again, are read
  % back by read_inverse_operator equal, key by key, to what it reads of its
  % own write_inverse_operator of the same operator, and tag for tag the
  % same file (but the file ids). An operator zor_make_inverse made, written
  % and read back, is the one made, rounded where the file holds floats,
  % and gives the same estimates; the writer's options and refusals.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  sources = {'tb_inv_loose-inv.fif', 'tb_inv_fixed-inv.fif', 'tb_inv_free-inv.fif', 'tb_inv_vol-inv.fif', ...
             'tb_inv_diag-inv.fif', 'tb_mkinv_cov_bads-inv.fif', 'tb_mkinv_fixed_fwd-inv.fif', ...
             'tb_mkinv_noproj-inv.fif'};
  jobs = struct('kind', {}, 'source', {}, 'ours', {}, 'mne', {});
  for k = 1:numel(sources)
    src = tb_fixture(sources{k});
    ours = fullfile(tmp, sprintf('ours%d-inv.fif', k));
    zor_write_inverse(ours, zor_read_inverse(src));
    jobs(end + 1) = struct('kind', 'inv', 'source', src, 'ours', ours, ...
                           'mne', fullfile(tmp, sprintf('mne%d-inv.fif', k))); %#ok<AGROW>
  end
  diffs = tb_mne_json('mne_compare_anatomy.py', jobs, tmp);
  for k = 1:numel(diffs)
    assert(isempty(diffs{k}), '%s written again: MNE reads otherwise:\n%s', sources{k}, diffs{k});
  end

  % A made operator written and read back: the values the file holds as
  % floats rounded to single precision, the rest exactly; its estimates
  % within float rounding of those of the operator in the host.
  ev = zor_read_evoked(tb_fixture('tb_mkinv-ave.fif'));
  ev = ev(1);
  inv = zor_make_inverse(ev.info, zor_read_forward(tb_fixture('tb_mkinv_surf-fwd.fif')), ...
                         zor_read_cov(tb_fixture('tb_mkinv_bads-cov.fif')));
  file = fullfile(tmp, 'made-inv.fif');
  zor_write_inverse(file, inv);
  back = zor_read_inverse(file);
  single_ = @(x) double(single(x));
  assert(isequal(back.sing, single_(inv.sing)) && isequal(back.source_nn, single_(inv.source_nn)) && ...
         isequal(back.eigen_leads.data, single_(inv.eigen_leads.data)) && ...
         isequal(back.eigen_fields.data, single_(inv.eigen_fields.data)), 'the float parts read back');
  assert(isequal(back.noise_cov.eigvec, single_(inv.noise_cov.eigvec)) && ...
         isequal(back.noise_cov.eig, inv.noise_cov.eig) && isequal(back.noise_cov.data, inv.noise_cov.data), ...
         'the noise covariance read back');
  assert(isequal(back.noise_cov.bads, inv.noise_cov.bads) && ~isempty(back.noise_cov.bads), ...
         'the noise covariance''s bad channels read back');
  for f = {'source_cov', 'orient_prior', 'depth_prior'}
    assert(isequal(back.(f{1}).data, inv.(f{1}).data), '%s read back', f{1});
  end
  for f = {'methods', 'source_ori', 'nsource', 'nchan', 'coord_frame', 'nave', 'units', 'fmri_prior', ...
           'eigen_leads_weighted', 'mri_head_t'}
    assert(isequal(back.(f{1}), inv.(f{1})), '%s read back', f{1});
  end
  assert(isequal(back.eigen_fields.col_names, inv.eigen_fields.col_names) && ...
         isequal(back.info.ch_names, inv.info.ch_names) && numel(back.projs) == numel(inv.projs), ...
         'channel names and projectors read back');
  for method = {'MNE', 'dSPM', 'sLORETA'}
    a = zor_apply_inverse(ev, inv, 1 / 9, method{1});
    b = zor_apply_inverse(ev, back, 1 / 9, method{1});
    err = max(abs(a.data(:) - b.data(:))) / max(abs(a.data(:)));
    assert(err < 1e-5, '%s estimate of the operator read back: off by %g', method{1}, err);
  end
  % MNE reads the made operator too, and its estimates from it are ours.
  judge = fullfile(tmp, 'judge.py');
  fid = fopen(judge, 'w');
  fprintf(fid, ['import sys, numpy as np, mne\nmne.set_log_level("ERROR")\n' ...
                'from mne.minimum_norm import read_inverse_operator, apply_inverse\n' ...
                'inv = read_inverse_operator(sys.argv[1])\n' ...
                'ev = mne.read_evokeds(sys.argv[2], baseline=None, proj=False)[0]\n' ...
                'np.savetxt(sys.argv[3], apply_inverse(ev, inv, 1.0 / 9, "dSPM").data)\n']);
  fclose(fid);
  out = fullfile(tmp, 'dspm.txt');
  [status, text] = system(sprintf('/usr/bin/python3 "%s" "%s" "%s" "%s" 2>&1', judge, file, ...
                                  tb_fixture('tb_mkinv-ave.fif'), out));
  assert(status == 0, 'MNE cannot apply the written operator: %s', text);
  ref = load(out);
  b = zor_apply_inverse(ev, back, 1 / 9, 'dSPM');
  err = max(abs(ref(:) - b.data(:))) / max(abs(ref(:)));
  assert(err < 1e-5, 'MNE''s dSPM of our written operator: off by %g', err);

  % Options and refusals: an existing file is kept unless 'overwrite'; bad
  % fields name themselves and leave no file.
  before = dir(file);
  expect_error(@() zor_write_inverse(file, inv), 'zor:fileExists', 'made-inv.fif');
  zor_write_inverse(file, inv, 'overwrite', true, 'sync', false);
  gz = fullfile(tmp, 'made-inv.fif.gz');
  zor_write_inverse(gz, inv);
  assert(isequaln(zor_read_inverse(gz), back), 'the gzipped operator reads otherwise');
  bad = @(f, v) setfield(inv, f, v); %#ok<SFLD>
  short = inv;
  short.sing = short.sing(1:end - 1);
  nocov = inv;
  nocov.noise_cov.eigvec = nocov.noise_cov.eigvec(1:3, :);
  noframe = inv;
  noframe.info = rmfield(noframe.info, 'dev_head_t');
  noframe.info.ctf_head_t = [];
  nf = fullfile(tmp, 'never-inv.fif');
  w = @(x) @() zor_write_inverse(nf, x);
  tb_error_table({
    'no operator', @() zor_write_inverse(nf), 'zor:badArgument', 'call as'
    'not an operator', w(struct('sing', 1)), 'zor:badArgument', 'as zor_read_inverse returns it'
    'source_ori', w(bad('source_ori', 3)), 'zor:badArgument', 'inv.source_ori'
    'methods', w(bad('methods', 0)), 'zor:badArgument', 'inv.methods'
    'units', w(bad('units', 'nAm')), 'zor:badArgument', 'inv.units'
    'orientations', w(bad('source_nn', inv.source_nn(1:3, :))), 'zor:badArgument', 'inv.source_nn'
    'eigenfields of other singular values', w(short), 'zor:badArgument', 'inv.eigen_fields.data'
    'eigenvectors', w(nocov), 'zor:badArgument', 'inv.noise_cov.eig'
    'no MEG-to-head transform', w(noframe), 'zor:badArgument', 'dev_head_t or ctf_head_t'
    'source spaces', w(bad('src', struct('type', 'mesh'))), 'zor:badArgument', 'inv.src'
    'unknown option', @() zor_write_inverse(nf, inv, 'compress', true), 'zor:badArgument', 'compress'
  });
  assert(~exist(nf, 'file') && isempty(dir(fullfile(tmp, '.*part'))), 'a refused write left a file');
  assert(isequal(before.bytes, numel(tb_bytes(file))), 'the overwritten file''s size');
end
