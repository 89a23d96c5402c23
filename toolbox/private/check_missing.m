function what = check_missing(f)
% CHECK_MISSING  What the end of the file of F cuts off, in words ('' when
%   the file ends cleanly): a tag whose payload runs past the end, a tag
%   header cut short, and the blocks left open. The one description of a
%   file cut short (the engine's, which its own readers use too), for the
%   errors of readers that need every tag and the warnings
%   of those that read what is there.
try
  what = fiff_engine('check', 'missing', f);
catch err
  base_engine_error(err, f.file);
end
end
