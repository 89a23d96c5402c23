function tb_write_small_bench(peer, fixtures, runs)
% TB_WRITE_SMALL_BENCH  The writers of events and covariances beside the
%   mne-matlab peer's writers of the same content, in the same host: each
%   writer's best time of RUNS (default 20) after a warm-up, on what each
%   side's reader gives for a fixture, ours with 'sync', false (the peer
%   syncs nothing either). (The peer's evoked reader fails on
%   the projectors of MNE-Python 1.3's evoked files, so its evoked writer
%   has no content to write here.)
%     octave-cli --path build/octave --path toolbox --path bench --eval \
%       "tb_write_small_bench('/work/shared/peers/mne-matlab', 'build/fixtures')"
if nargin < 3
  runs = 20;
end
addpath(peer);
out = tempname();
mkdir(out);
cleanup = onCleanup(@() rmdir(out, 's'));
at = @(name) fullfile(out, name);
eve = fullfile(fixtures, 'tb_events-eve.fif');
cov = fullfile(fixtures, 'tb_full-cov.fif');

ours_eve = zor_read_events(eve);
peer_eve = mne_read_events(eve);
ours_cov = zor_read_cov(cov);
[fid, tree] = fiff_open(cov);
peer_cov = mne_read_cov(fid, tree, 1);
fclose(fid);

jobs = {
  'events', @() zor_write_events(at('a-eve.fif'), ours_eve, 'overwrite', true, 'sync', false), ...
            @() mne_write_events(at('b-eve.fif'), peer_eve)
  'covariance', @() zor_write_cov(at('a-cov.fif'), ours_cov, 'overwrite', true, 'sync', false), ...
                @() mne_write_cov_file(at('b-cov.fif'), peer_cov)
};
fprintf('%-12s %12s %12s %8s\n', 'writer', 'toolbox', 'peer', 'ratio');
for j = 1:size(jobs, 1)
  t = [best(jobs{j, 2}, runs), best(jobs{j, 3}, runs)];
  fprintf('%-12s %9.2f ms %9.2f ms %8.2f\n', jobs{j, 1}, 1e3 * t(1), 1e3 * t(2), t(1) / t(2));
end
end

function t = best(fn, runs)
fn();
t = Inf;
for r = 1:runs
  tic;
  fn();
  t = min(t, toc);
end
end
