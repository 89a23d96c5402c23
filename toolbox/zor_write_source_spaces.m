function zor_write_source_spaces(filename, src, varargin)
% ZOR_WRITE_SOURCE_SPACES  Write source spaces as a FIFF file.
%   zor_write_source_spaces(filename, src, ...) writes the struct array SRC
%   as zor_read_source_spaces returns it (surface, volume and discrete
%   spaces; see its help for the fields) as mne.write_source_spaces writes
%   a -src.fif file: the MNE environment block, then one block for each
%   space with its points and normals (floats), selection, triangulations,
%   nearest-vertex data (patch information: MNE derives pinfo from it on
%   reading), the upper triangle of the distances with their limit, and
%   for volume spaces the grid shape, the neighbour lists, the transforms,
%   the interpolator and the MRI names and dimensions. Empty fields are not
%   stored, as MNE stores nothing for None; a volume space without an
%   interpolator gets MNE's empty one. The spaces are written in the frame
%   they are in (MRI for what zor_read_source_spaces reads from a -src.fif
%   file). The engine checks and encodes the whole file in one call.
%   Options: 'env' (a struct with working_dir and command_line, the second
%   output of zor_read_source_spaces; default none), 'overwrite' (false).
%   A .gz name is written gzipped; the file appears under its name only
%   when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the space and field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     [src, env] = zor_read_source_spaces('sample-oct-6-src.fif');
%     zor_write_source_spaces('copy-oct-6-src.fif', src, 'env', env);
%
%   See also ZOR_READ_SOURCE_SPACES, ZOR_WRITE_FORWARD.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_source_spaces(filename, src, ...)');
end
write_open(filename, true, 'name');
% The engine checks every space, the environment and the options
% 'overwrite' and 'sync' (in the words every writer uses), makes the file's
% tags and writes it in one call.
[env, opts] = fiff_env_option(varargin);
write_small('source_spaces', filename, {src, write_space_inverses(src), env, write_new_id()}, opts);
end

function [env, rest] = fiff_env_option(args)
% This writer's own option 'env' (any case) taken out of the name-value
% pairs ARGS; what is left goes to the engine, which refuses what is not a
% pair, not a name or not its option.
env = [];
keep = true(1, numel(args));
for k = 1:2:numel(args) - 1
  if ischar(args{k}) && strcmpi(args{k}, 'env')
    env = args{k + 1};
    keep([k, k + 1]) = false;
  end
end
rest = args(keep);
end
