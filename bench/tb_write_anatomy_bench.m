function tb_write_anatomy_bench(mode, dir_, arg)
% The toolbox's side of the anatomy writers' benchmark (run by
% bench/run-tb-write-anatomy-bench.sh; the files are tb_write_anatomy_bench.py's):
%   tb_write_anatomy_bench('time', dir, out)    zor_write_forward and
%       zor_write_source_spaces of what our readers give of each file,
%       'sync' false (run under eatmydata, as MNE is), best of three, each
%       a new file removed after it is timed (as MNE's side does); the
%       first written is checked against what was written (read back)
%   tb_write_anatomy_bench('synced', dir, out)  the same with the syncs
%       (run outside eatmydata: what the syncs of a write cost)
%   tb_write_anatomy_bench('memory', dir, name) the growth of the peak
%       resident size (MB) over one write, in this (fresh) host
%   tb_write_anatomy_bench('table', dir)        the table: ours, MNE (the
%       better of its runs before and after ours), their ratio, ours synced
%       and what the syncs cost, and the peak memory of both
names = {'fwd_small-fwd.fif', 'fwd_meg-fwd.fif', 'fwd_megeeg-fwd.fif', 'fwd_fixed-fwd.fif', ...
         'src_dist-src.fif', 'src_vol-src.fif'};
switch mode
  case {'time', 'synced'}
    sync = strcmp(mode, 'synced');
    fid = fopen(arg, 'w');
    for k = 1:numel(names)
      [x, w, back] = job(dir_, names{k});
      out = fullfile(dir_, 'out', ['ours_' names{k}]);
      best = Inf;
      for r = 1:3
        t = tic();
        w(out, x, 'overwrite', true, 'sync', sync);
        best = min(best, toc(t));
        if r == 1 && ~back(out, x)
          error('tb_write_anatomy_bench: %s: what was written reads back otherwise', names{k});
        end
        delete(out);   % as MNE's side removes its file: each write makes a new one
      end
      fprintf(fid, '%s %.6f\n', names{k}, best);
    end
    fclose(fid);
  case 'memory'
    [x, w] = job(dir_, arg);
    out = fullfile(dir_, 'out', ['mem_' arg]);
    before = peak();
    w(out, x, 'overwrite', true, 'sync', false);
    fprintf('%.1f\n', (peak() - before) / 2^20);
    delete(out);
  case 'table'
    ours = times(fullfile(dir_, 'ours.txt'));
    synced = times(fullfile(dir_, 'ours_synced.txt'));
    m1 = times(fullfile(dir_, 'mne_before.txt'));
    m2 = times(fullfile(dir_, 'mne_after.txt'));
    fprintf('\n%-20s %9s %9s %7s %10s %9s %9s %9s\n', 'file', 'ours ms', 'MNE ms', 'ratio', ...
            'synced ms', 'syncs ms', 'ours MB', 'MNE MB');
    for k = 1:numel(names)
      n = names{k};
      o = ours(n);
      m = min(m1(n), m2(n));
      s = synced(n);
      mo = str2double(fileread(fullfile(dir_, ['mem_ours_' n '.txt'])));
      mm = str2double(fileread(fullfile(dir_, ['mem_mne_' n '.txt'])));
      fprintf('%-20s %9.2f %9.2f %7.2f %10.2f %9.2f %9.1f %9.1f\n', n, 1e3 * o, 1e3 * m, o / m, 1e3 * s, ...
              1e3 * (s - o), mo, mm);
    end
    fprintf(['ratio: ours / MNE, both without syncs (eatmydata); syncs: what our default ''sync'', true adds; ' ...
             'MB: growth of the peak resident size over one write (fresh process)\n']);
end
end

function [x, w, back] = job(dir_, name)
% What our reader gives of the file, the writer of it, and a check that a
% written file reads back as the content (floats of it).
file = fullfile(dir_, name);
if ~isempty(strfind(name, '-fwd'))
  x = zor_read_forward(file);
  w = @zor_write_forward;
  back = @(f, v) isequal(getfield(zor_read_forward(f), 'sol'), double(single(v.sol)));
else
  x = zor_read_source_spaces(file);
  w = @zor_write_source_spaces;
  back = @(f, v) isequal(getfield(zor_read_source_spaces(f), {1}, 'rr'), double(single(v(1).rr)));
end
end

function m = times(file)
m = containers.Map();
lines = strsplit(strtrim(fileread(file)), sprintf('\n'));
for k = 1:numel(lines)
  p = strsplit(strtrim(lines{k}), ' ');
  m(p{1}) = str2double(p{2});
end
end

function b = peak()
t = regexp(fileread('/proc/self/status'), 'VmHWM:\s*(\d+)', 'tokens', 'once');
b = str2double(t{1}) * 1024;
end
