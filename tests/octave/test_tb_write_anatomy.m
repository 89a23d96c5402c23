function test_tb_write_anatomy()
  % The anatomy writers against MNE-Python, one table of round trips: each
  % file MNE wrote in the fixtures is read by our reader and written by our
  % writer; MNE writes the same content itself (what its reader gives of
  % the file), reads both back and compares every field exactly, and the
  % two files tag by tag (file and block ids excepted): see
  % tests/fixtures/mne_compare_anatomy.py for the fields compared.
  % Control rows write one changed value each and must be told apart.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  jobs = struct('kind', {}, 'source', {}, 'ours', {}, 'mne', {});
  % One table: kind, the fixture, our file's name.
  % Source spaces: volume (grid, neighbours, interpolator, transforms),
  % discrete, surfaces with use triangulation, nearest-vertex data and
  % distances, the bare forms (no patch data, distances, ids, interpolator
  % or neighbours; an MRI file name), the spaces of a forward file (as
  % stored: MRI frame), and a gzipped name.
  % Forward solutions: free orientation on surface and volume spaces with
  % MEG and EEG, fixed orientation (MEG), EEG only on a discrete space,
  % in MRI coordinates (the source space is not moved), with long channel names (cut, made unique, kept whole in extended
  % blocks; a bad one), with a stored gradient, and large ones (306 MEG channels x 3600
  % columns, alone and beside EEG rows: the solution goes out in two
  % slices, of all rows and of the MEG rows), one gzipped.
  table = {'src', 'tb_vol-src.fif', 'tb_vol-src.fif'
           'src', 'tb_discrete-src.fif', 'tb_discrete-src.fif'
           'src', 'tb_surf-src.fif', 'tb_surf-src.fif'
           'src', 'tb_plain-src.fif', 'tb_plain-src.fif'
           'src', 'tb_free-fwd.fif', 'tb_free-src.fif'
           'src', 'tb_surf-src.fif', 'tb_surfgz-src.fif.gz'
           'fwd', 'tb_free-fwd.fif', 'tb_free-fwd.fif'
           'fwd', 'tb_fixed-fwd.fif', 'tb_fixed-fwd.fif'
           'fwd', 'tb_eeg-fwd.fif', 'tb_eeg-fwd.fif'
           'fwd', 'tb_mri-fwd.fif', 'tb_mri-fwd.fif'
           'fwd', 'tb_longnames-fwd.fif', 'tb_longnames-fwd.fif'
           'fwd', 'tb_grad-fwd.fif', 'tb_grad-fwd.fif'
           'fwd', 'tb_big-fwd.fif', 'tb_big-fwd.fif'
           'fwd', 'tb_bigmix-fwd.fif', 'tb_bigmix-fwd.fif'
           'fwd', 'tb_free-fwd.fif', 'tb_freegz-fwd.fif.gz'};
  for k = 1:size(table, 1)
    [kind, name, mine] = table{k, :};
    source = tb_fixture(name);
    ours = fullfile(tmp, ['ours_' mine]);
    if strcmp(kind, 'src')
      [src, env] = zor_read_source_spaces(source);
      zor_write_source_spaces(ours, src, 'env', env, 'sync', false);
    else
      zor_write_forward(ours, zor_read_forward(source), 'sync', false);
    end
    jobs(end + 1) = struct('kind', kind, 'source', source, 'ours', ours, 'mne', fullfile(tmp, ['mne_' mine])); %#ok<AGROW>
  end
  % The controls: one coordinate moved by a float's step; one gain of the
  % EEG rows of a solution beside MEG rows (the slice written last).
  controls = {};
  src = zor_read_source_spaces(tb_fixture('tb_surf-src.fif'));
  src(2).rr(7, 2) = double(single(src(2).rr(7, 2)) * (1 + eps('single')));
  ours = fullfile(tmp, 'ours_moved-src.fif');
  zor_write_source_spaces(ours, src, 'sync', false);
  jobs(end + 1) = struct('kind', 'src', 'source', tb_fixture('tb_surf-src.fif'), 'ours', ours, ...
                         'mne', fullfile(tmp, 'mne_moved-src.fif'));
  controls(end + 1, :) = {numel(jobs), '[''rr'']'};
  fwd = zor_read_forward(tb_fixture('tb_bigmix-fwd.fif'));
  fwd.sol(end, end) = double(single(fwd.sol(end, end)) * (1 + eps('single')));
  ours = fullfile(tmp, 'ours_changed-fwd.fif');
  zor_write_forward(ours, fwd, 'sync', false);
  jobs(end + 1) = struct('kind', 'fwd', 'source', tb_fixture('tb_bigmix-fwd.fif'), 'ours', ours, ...
                         'mne', fullfile(tmp, 'mne_changed-fwd.fif'));
  controls(end + 1, :) = {numel(jobs), '[''sol'']'};

  diffs = mne_compare(jobs, tmp);
  for k = 1:numel(jobs)
    d = diffs{k};
    c = find([controls{:, 1}] == k);
    if ~isempty(c)
      assert(~isempty(strfind(d, controls{c, 2})) && ~isempty(strfind(d, 'tag ')), ...
             'the control %s was not told apart: %s', jobs(k).ours, d);
      continue;
    end
    assert(isempty(d), '%s (%s): MNE reads ours otherwise:\n%s', jobs(k).ours, jobs(k).kind, d);
  end

  % Overwriting: refused without the option, done with it.
  first = jobs(1).ours;
  src = zor_read_source_spaces(tb_fixture('tb_discrete-src.fif'));
  expect_error(@() zor_write_source_spaces(first, src), 'zor:fileExists', 'overwrite');
  zor_write_source_spaces(first, src, 'overwrite', true);
  back = zor_read_source_spaces(first);
  assert(isequal(back.rr, double(single(src.rr))) && strcmp(back.type, 'discrete'), 'the overwritten file');
  fwd = zor_read_forward(tb_fixture('tb_eeg-fwd.fif'));
  expect_error(@() zor_write_forward(first, fwd), 'zor:fileExists', 'overwrite');
  zor_write_forward(first, fwd, 'overwrite', true);
  back = zor_read_forward(first);
  assert(isequal(back.sol, fwd.sol) && isequal(back.ch_names, fwd.ch_names), 'the file overwritten by a forward');
end

function diffs = mne_compare(jobs, tmp)
  % Runs tests/fixtures/mne_compare_anatomy.py once over every job.
  diffs = tb_mne_json('mne_compare_anatomy.py', jobs, tmp);
  if ischar(diffs)
    diffs = {diffs};
  end
  assert(numel(diffs) == numel(jobs), 'mne_compare_anatomy.py judged %d of %d cases', numel(diffs), numel(jobs));
end
