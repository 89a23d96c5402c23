function inv = zor_read_inverse(filename)
% ZOR_READ_INVERSE  An inverse operator (its decomposition, covariances,
%   priors and source spaces).
%   inv = zor_read_inverse(filename) reads a -inv.fif file (also gzipped)
%   as mne.minimum_norm.read_inverse_operator does. The fields are MNE's
%   keys. What the file stores as floats keeps the file's precision, as
%   MNE keeps it (float32): source_nn, sing, eigen_leads.data and
%   eigen_fields.data are single (double if a file stores them as
%   doubles); every other number is a double. The host computes single
%   with double in single precision (unlike numpy, which widens to
%   double): take double() of them first, as zor_apply_inverse does, e.g.
%     K = double(inv.eigen_leads.data) * double(inv.eigen_fields.data);
%   The fields:
%     methods       the channel types it was made for (1 MEG, 2 EEG, 3 both)
%     source_ori    1 fixed, 2 free (also loose) orientation
%     nsource       the number of sources
%     nchan         the number of singular values (channels of the
%                   whitened gain matrix)
%     coord_frame   coordinate frame code of the operator (4 head, 5 MRI)
%     source_nn     nsource x 3 (fixed) or 3 * nsource x 3 (free) source
%                   orientations, one a row, as stored
%     sing          nchan x 1 singular values
%     eigen_leads   named matrix (struct data, row_names, col_names, nrow,
%                   ncol): the eigenleads, a row a source component and a
%                   column a singular value (MNE's turned form)
%     eigen_leads_weighted  true when the eigenleads are stored already
%                   weighted by the source covariance
%     eigen_fields  named matrix: the eigenfields, a row a singular value
%                   and a column a channel
%     noise_cov     the noise covariance, as zor_read_cov returns it (data,
%                   names, nfree, bads, projs, is_diag, dim, eig, eigvec,
%                   method, loglik), but that a diagonal one holds its data
%                   as an n x n sparse diagonal matrix
%     source_cov    the source covariance (diagonal, sparse as above)
%     orient_prior, depth_prior, fmri_prior
%                   the priors, as source_cov, or [] when not stored
%     src           the source spaces, as zor_read_source_spaces returns
%                   them, in the operator's frame, their ids, as MNE makes
%                   them, the hemisphere their points lie in (101 where the
%                   sum of their x coordinates in MRI space is negative,
%                   else 102)
%     mri_head_t    the MRI-to-head transform (struct from, to, trans)
%     info          the light measurement info, as zor_read_forward's
%     nave          1 (the number of averages it is scaled to)
%     projs         the projectors stored with it, as in zor_read_info
%     units         'Am', 'Am/m^2' or 'Am/m^3', [] when not stored
%   A file without an inverse operator is of another kind (zor:wrongKind).
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind, zor:badArgument.
%
%   Example:
%     inv = zor_read_inverse('sample-meg-oct-6-inv.fif');
%     ev = zor_read_evoked('sample-ave.fif');
%     stc = zor_apply_inverse(ev(1), inv, 1 / 9, 'dSPM');
%
%   See also ZOR_APPLY_INVERSE, ZOR_READ_FORWARD, ZOR_READ_COV.

% The engine opens and decodes the file in one call (fiff_engine 'load'):
% a large operator's eigenleads are read straight into the array returned;
% the host then does what its own linear algebra decides to the last bit:
% an inverse of the stored transform, the products that move the source
% spaces.
try
  v = fiff_engine('load', 'inverse', filename);
catch err
  base_engine_error(err, filename);
end
inv = v.inv;
[inv.mri_head_t, inv.src] = info_src_frames(inv.mri_head_t, v.turn, inv.src, v.move, ...
                                            inv.coord_frame, filename);
inv.info.mri_head_t = inv.mri_head_t;
end
