function post_install(desc)
  % Runs at the end of `pkg install`: puts a copy of the help file beside the
  % compiled module in the package's architecture folder (Octave takes the
  % help of a MEX function from the .m file of the same name in the folder
  % that holds the .mex, so `help zor_core` then answers after `pkg load`),
  % and moves the toolbox's engine, fiff_engine.oct, into the toolbox's
  % private folder, where the toolbox (and only the toolbox) finds it.
  mex = dir(fullfile(desc.archprefix, '*', 'zor_core.mex'));
  if isempty(mex)
    error('zor_core:install', 'post_install: zor_core.mex not found under %s', desc.archprefix);
  end
  copyfile(fullfile(desc.dir, 'zor_core.m'), mex(1).folder);
  engine = dir(fullfile(desc.archprefix, '*', 'fiff_engine.oct'));
  if isempty(engine)
    error('zor_core:install', 'post_install: fiff_engine.oct not found under %s', desc.archprefix);
  end
  private = fullfile(desc.dir, 'private');
  if ~exist(private, 'dir')
    mkdir(private);
  end
  [ok, msg] = movefile(fullfile(engine(1).folder, 'fiff_engine.oct'), private);
  if ~ok
    error('zor_core:install', 'post_install: fiff_engine.oct cannot be moved into %s (%s)', private, msg);
  end
end
