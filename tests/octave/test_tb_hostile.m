function test_tb_hostile()
  % Files cut short at many points and with random bytes flipped, through
  % the toolbox readers of their kind: each call returns or raises a zor:
  % error. A zor_core: identifier, an Octave error (an index out of bound,
  % say) or a hang would all be faults. Returned recordings are also read
  % whole. (The anatomy readers have a table of their own.)
  rand('seed', 5);
  randn('seed', 5);
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  raw = {'zor_read_info', @(file) zor_read_info(file); ...
         'zor_raw_open + zor_raw_read + zor_find_events', @tb_raw_all};
  cases = {
    'tb_raw_short.fif', raw
    'tb_raw_double.fif', raw
    'tb_skip_raw.fif', raw
    'tb_evoked-ave.fif', {'zor_read_evoked', @(file) zor_read_evoked(file); 'zor_read_info', @(file) zor_read_info(file)}
    'tb_oldpack-ave.fif', {'zor_read_evoked', @(file) zor_read_evoked(file)}
    'tb_epochs_double-epo.fif', {'zor_read_epochs', @(file) zor_read_epochs(file)}
    'tb_full-cov.fif', {'zor_read_cov', @(file) zor_read_cov(file)}
    'tb_diag-cov.fif', {'zor_read_cov', @(file) zor_read_cov(file)}
    'tb_head-trans.fif', {'zor_read_trans', @(file) zor_read_trans(file)}
    'tb_ssp-proj.fif', {'zor_read_proj', @(file) zor_read_proj(file)}
    'tb_events-eve.fif', {'zor_read_events', @(file) zor_read_events(file)}
    'tb_ica_proj-ica.fif', {'zor_read_ica', @(file) zor_read_ica(file)}
    'tb_ica_noinfo-ica.fif', {'zor_read_ica', @(file) zor_read_ica(file)}
    'tb_fw_neuromag_raw.fif', {'zor_fieldtrip', @tb_fieldtrip_all}
    'tb_fw_neuromag-epo.fif', {'zor_fieldtrip', @tb_fieldtrip_all}
    'tb_fw_ctf_raw.fif', {'zor_fieldtrip', @tb_fieldtrip_all}
    'tb_fw_kit_raw.fif', {'zor_fieldtrip', @tb_fieldtrip_all}
  };
  calls = 0;
  for c = 1:size(cases, 1)
    name = cases(c, 1);
    readers = cases{c, 2};
    B = tb_bytes(tb_fixture(name{1}));
    [~, pos] = tb_list(B);
    count = numel(pos);
    n = numel(B);
    images = {};
    for cut = unique([0 8 16 20 36 round(linspace(40, n - 1, 40))])
      images{end + 1} = B(1:cut);
    end
    for k = 1:40
      X = B;
      hits = randi(n, 1, randi(6));
      X(hits) = uint8(randi(256, 1, numel(hits)) - 1);
      % Header fields take the worst of it: sizes, kinds and block kinds.
      t = randi(count);
      field = 4 * randi(3) + (-3:0);
      X(min(pos(t) + field, n)) = uint8(randi(256, 1, 4) - 1);
      images{end + 1} = X;
    end
    for i = 1:numel(images)
      file = tb_write(fullfile(tmp, sprintf('h%d.fif', i)), images{i});
      for r = 1:size(readers, 1)
        calls = calls + 1;
        tb_hostile_call(readers{r, 2}, file, sprintf('%s on %s image %d', readers{r, 1}, name{1}, i));
      end
      delete(file);
    end
  end
  assert(calls > 1000);
end

function tb_raw_all(file)
  raw = zor_raw_open(file);
  if raw.n_available > 0
    zor_raw_read(raw, 1, raw.n_available);
  end
  try
    zor_find_events(raw);
  catch err
    % Flipped trigger values may make onsets too close: MNE's refusal.
    if ~any(strcmp(err.identifier, {'zor:shortEvents', 'zor:noStimChannel'}))
      rethrow(err);
    end
  end
end

function tb_fieldtrip_all(file)
  % The FieldTrip plug-in's three calls: the header (its grad, projector
  % montages and balance), the events, every sample.
  hdr = zor_fieldtrip(file);
  zor_fieldtrip(file, hdr);
  if hdr.nSamples * hdr.nTrials > 0
    zor_fieldtrip(file, hdr, 1, hdr.nSamples * hdr.nTrials, []);
  end
end
