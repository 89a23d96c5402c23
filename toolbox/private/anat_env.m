function env = anat_env(f)
% ANAT_ENV  The MNE environment block of F (the first one): the working
%   folder and the command line the file was written with, '' when absent.
K = base_kinds();
env = struct('working_dir', '', 'command_line', '');
b = tree_blocks(f, K.block.mne_env);
if ~isempty(b)
  env.working_dir = tag_string(f, tree_preferred(f, b(1), K.tag.mne_env_working_dir));
  env.command_line = tag_string(f, tree_preferred(f, b(1), K.tag.mne_env_command_line));
end
end
