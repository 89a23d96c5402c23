function what = check_holds(f)
% CHECK_HOLDS  What the file of F holds, in words, for the messages of
%   readers given a file of another kind (the engine's words, which its own
%   readers use too): the first of a table of block kinds that puts
%   containers (a forward solution holds source spaces, an epochs file a
%   measurement info) before what they contain, else a coordinate
%   transformation, else the kinds of its blocks.
try
  what = fiff_engine('check', 'holds', f);
catch err
  base_engine_error(err, f.file);
end
end
