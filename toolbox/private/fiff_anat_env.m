function env = fiff_anat_env(f)
% FIFF_ANAT_ENV  The MNE environment block of F (the first one): the working
%   folder and the command line the file was written with, '' when absent.
K = fiff_kinds();
env = struct('working_dir', '', 'command_line', '');
b = fiff_blocks(f, K.block.mne_env);
if ~isempty(b)
  env.working_dir = fiff_string(f, fiff_anat_first(f, b(1), K.tag.mne_env_working_dir));
  env.command_line = fiff_string(f, fiff_anat_first(f, b(1), K.tag.mne_env_command_line));
end
end
