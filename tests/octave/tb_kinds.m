function K = tb_kinds()
  % The toolbox's table of FIFF numbers by name (toolbox/private/base_kinds),
  % for tests that build or damage files by kind.
  here = pwd();
  back = onCleanup(@() cd(here));
  cd(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox', 'private'));
  K = base_kinds();
end
