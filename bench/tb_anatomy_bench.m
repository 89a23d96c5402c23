function tb_anatomy_bench(file, runs)
% TB_ANATOMY_BENCH  zor_read_forward on a 306-channel x 8000-source
%   free-orientation forward solution, beside MNE-Python's
%   read_forward_solution on the same file (timed in its own process by
%   tb_anatomy_bench.py in the same run) and beside the host's floor for the
%   job: fread of the whole file plus zeros of the solution's size. Best of
%   RUNS (default 7) each. The file is made when missing (default
%   build/bench/tb_anatomy_306x8000-fwd.fif).
%     octave-cli --no-gui --norc --path build/octave --path toolbox --path bench \
%       --eval 'tb_anatomy_bench'
here = fileparts(mfilename('fullpath'));
root = fileparts(here);
if nargin < 1 || isempty(file)
  file = fullfile(root, 'build', 'bench', 'tb_anatomy_306x8000-fwd.fif');
end
if nargin < 2
  runs = 7;
end
py = fullfile(here, 'tb_anatomy_bench.py');
if ~exist(file, 'file')
  [status, text] = system(sprintf('/usr/bin/python3 "%s" make "%s" 2>&1', py, file));
  assert(status == 0, text);
end
[status, text] = system(sprintf('/usr/bin/python3 "%s" time "%s" %d 2>&1', py, file, runs));
assert(status == 0, text);
mne = sscanf(text, '%f');

best_zor = Inf;
for i = 1:runs
  tic;
  fwd = zor_read_forward(file);
  best_zor = min(best_zor, toc);
  if i < runs
    clear fwd;
  end
end
best_floor = Inf;
info = dir(file);
for i = 1:runs
  tic;
  fid = fopen(file, 'r');
  B = fread(fid, Inf, 'uint8=>uint8');
  fclose(fid);
  Z = zeros(size(fwd.sol));
  best_floor = min(best_floor, toc);
  clear B Z;
end
assert(isequal(size(fwd.sol), mne(2:3)'), 'MNE read a solution of another size');
assert(abs(sum(fwd.sol(:)) - mne(4)) <= 1e-9 * sum(abs(fwd.sol(:))), 'MNE read other values');
fprintf('forward solution %d x %d (%s orientation), file %.1f MB, best of %d:\n', ...
        size(fwd.sol, 1), size(fwd.sol, 2), fwd.source_ori, info.bytes / 1e6, runs);
fprintf('  zor_read_forward                       %8.4f s\n', best_zor);
fprintf('  mne.read_forward_solution              %8.4f s\n', mne(1));
fprintf('  host floor (fread of file + zeros)     %8.4f s\n', best_floor);
fprintf('  ratio zor_read_forward / MNE           %8.2f (target at most 1.0 where the host allows)\n', best_zor / mne(1));
fprintf('  ratio zor_read_forward / host floor    %8.2f (target at most 1.3)\n', best_zor / best_floor);
end
