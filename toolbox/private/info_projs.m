function projs = info_projs(f, parent)
% INFO_PROJS  The projectors of the first projector block inside block
%   PARENT of F (0: anywhere in the file). Each item gives desc (its
%   description, else its name), kind, active, col_names, data (nvec x
%   ncol; a vector matrix stored as ncol x nvec is turned round, as MNE
%   does) and explained_var. Decoded by the toolbox's engine (fiff_engine
%   'info', part 'projs'); the measurement info's projectors, whose names
%   may be stored cut, come with the info (info_meas).
try
  projs = fiff_engine('info', f, 'projs', parent);
catch err
  base_engine_error(err, f.file);
end
end
