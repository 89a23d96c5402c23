function post_install(desc)
  % Runs at the end of `pkg install`: puts a copy of the help file beside the
  % compiled module in the package's architecture folder. Octave takes the
  % help of a MEX function from the .m file of the same name in the folder
  % that holds the .mex, so `help zor_core` then answers after `pkg load`.
  mex = dir(fullfile(desc.archprefix, '*', 'zor_core.mex'));
  if isempty(mex)
    error('zor_core:install', 'post_install: zor_core.mex not found under %s', desc.archprefix);
  end
  copyfile(fullfile(desc.dir, 'zor_core.m'), mex(1).folder);
end
