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
%   file).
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
o = write_opts(filename, struct('overwrite', false, 'env', []), varargin);
env = o.env;
if ~isempty(env) && (~isstruct(env) || numel(env) ~= 1)
  base_fail('badArgument', filename, 'env must be a struct with working_dir and command_line');
end
text = {'', ''};
keys = {'working_dir', 'command_line'};
for k = 1:2
  if isstruct(env) && isfield(env, keys{k}) && ~isempty(env.(keys{k}))
    text{k} = env.(keys{k});
    if ~ischar(text{k}) || size(text{k}, 1) ~= 1
      base_fail('badArgument', filename, 'env.%s must be a char row', keys{k});
    end
  end
end
blocks = write_source_space_blocks(src, filename, 'src');
K = base_kinds();
% MNE writes the environment block whenever its source spaces carry any
% info, which those it read from a file always do (their file name).
head = [write_tag(K.tag.block_start, K.type.int, K.block.mne), ...
        write_block(K.block.mne_env, [write_tag(K.tag.block_id, K.type.id_struct, write_new_id()), ...
                                      write_tag(K.tag.mne_env_working_dir, K.type.string, text{1}), ...
                                      write_tag(K.tag.mne_env_command_line, K.type.string, text{2})])];
write_small_file(filename, o, [{head}, blocks, {write_tag(K.tag.block_end, K.type.int, K.block.mne)}]);
end
