function d = tb_peer_epochs(e)
% The struct the mne-matlab peer's epochs writer takes (its fields under
% 'epoch'; it scales 'epochs' and writes 'epoch'), from what its reader
% returns, for the writers' benchmarks.
ids = '';
if ischar(e.event_id)
  ids = e.event_id;
end
first = round(e.tmin * e.info.sfreq);
d = e;
d.epoch = struct('events', e.events, 'event_id', ids, 'comment', '', 'tmin', first, ...
                 'tmax', first + numel(e.times) - 1, 'epochs', e.data, 'epoch', e.data, ...
                 'baseline', e.baseline, 'drop_log', e.drop_log, 'selection', e.selection);
end
