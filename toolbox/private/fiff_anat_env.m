function env = fiff_anat_env(f)
% FIFF_ANAT_ENV  The MNE environment block of F (the first one): the working
%   folder and the command line the file was written with, '' when absent.
env = struct('working_dir', '', 'command_line', '');
b = fiff_blocks(f, 358);
if ~isempty(b)
  env.working_dir = fiff_string(f, fiff_anat_first(f, b(1), 3550));
  env.command_line = fiff_string(f, fiff_anat_first(f, b(1), 3551));
end
end
