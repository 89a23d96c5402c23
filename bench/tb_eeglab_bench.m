function tb_eeglab_bench(mode, file, peers, reps)
% TB_EEGLAB_BENCH  pop_zor_fif beside EEGLAB's pop_fileio on one file.
%   tb_eeglab_bench('time', file, peers, reps) sets up FieldTrip and EEGLAB
%   from PEERS, imports FILE REPS times with each (alternating, after one
%   untimed import each) and prints the median times and their ratio.
%   tb_eeglab_bench('once', file, peers, who) imports it once with WHO
%   ('ours', 'theirs', or 'none': the set-up only), for the peak memory of
%   a fresh process (measured outside).
setup(peers);
switch mode
  case 'time'
    reps = str2double(reps);
    t = zeros(2, reps);
    run_one('ours', file);
    run_one('theirs', file);
    for r = 1:reps
      tic; run_one('ours', file); t(1, r) = toc;
      tic; run_one('theirs', file); t(2, r) = toc;
    end
    m = median(t, 2);
    fprintf('%-24s %10.3f s\n', 'pop_zor_fif', m(1));
    fprintf('%-24s %10.3f s\n', 'pop_fileio (FieldTrip)', m(2));
    fprintf('%-24s %10.3f x\n', 'ratio ours / theirs', m(1) / m(2));
  case 'once'
    if ~strcmp(reps, 'none')
      run_one(reps, file);
    end
end
end

function setup(peers)
evalc('addpath(fullfile(peers, ''fieldtrip-octave'')); ft_octave_setup(fullfile(peers, ''fieldtrip''));');
evalc('addpath(fullfile(peers, ''eeglab'')); eeglab(''nogui'');');
warning('off', 'all');
end

function run_one(who, file)
if strcmp(who, 'ours')
  evalc('EEG = pop_zor_fif(file);');
else
  evalc('EEG = pop_fileio(file); EEG = eeg_checkset(EEG);');
end
end
