function peers = tb_peers()
  % The folder of the peers the tests run beside (FieldTrip, EEGLAB, the
  % mne-matlab tools): ZOR_PEERS when set; else ../shared/peers beside the
  % repository; else, for a clone of a local repository made elsewhere
  % (a clean clone in a temporary folder), ../shared/peers beside the
  % repository it was cloned from. The tests that need a peer fail, naming
  % the folder, when it is not there.
  peers = getenv('ZOR_PEERS');
  if ~isempty(peers)
    return;
  end
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  peers = fullfile(root, '..', 'shared', 'peers');
  if exist(peers, 'dir')
    return;
  end
  [status, origin] = system(sprintf('git -C "%s" remote get-url origin 2>/dev/null', root));
  origin = strtrim(origin);
  if status == 0 && ~isempty(origin) && origin(1) == '/' && exist(fullfile(origin, '..', 'shared', 'peers'), 'dir')
    peers = fullfile(origin, '..', 'shared', 'peers');
  end
end
